// The installed program: its layout under the prefix, the desktop's entry and metadata
// through their checkers, the manual page and the completion of quorvane-cli, and the
// installed quorvane-cli at work in a read-only installation.

#include "Installation.h"

#include "core/Settings.h"
#include "support/RunProgram.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>

namespace {

namespace fs = std::filesystem;

constexpr const char* AppId = QUORVANE_APP_ID;

class InstallTest : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        installation_ = std::make_unique<TInstallation>();
        installation_->MakeReadOnly();
    }
    static void TearDownTestSuite() { installation_.reset(); }

    static const TInstallation& Installation() { return *installation_; }
    static fs::path Installed(const std::string& path) { return installation_->Installed(path); }

  private:
    static inline std::unique_ptr<TInstallation> installation_;
};

#ifdef QUORVANE_GUI
// The width and height in the header of a PNG file: the desktop program's icons.
std::pair<unsigned, unsigned> PngSize(const fs::path& path) {
    const std::string header = ReadWholeFile(path).substr(0, 24);
    if (header.size() < 24 || !header.starts_with("\x89PNG"))
        return {0, 0};
    const auto number = [&](std::size_t at) {
        unsigned value = 0;
        for (std::size_t i = at; i < at + 4; ++i)
            value = value << 8 | static_cast<unsigned char>(header[i]);
        return value;
    };
    return {number(16), number(20)};
}
#endif

TEST_F(InstallTest, TheLayoutFollowsTheFileSystemHierarchy) {
    const std::set<std::string> files = Installation().Files();
    std::vector<std::string> expected = {
        "usr/bin/quorvane-cli",
        "usr/share/quorvane/english.tip",
        "usr/share/man/man1/quorvane-cli.1.gz",
        "usr/share/bash-completion/completions/quorvane-cli",
        "usr/share/doc/quorvane/copyright",
        "usr/share/doc/quorvane/changelog.gz",
    };
#ifdef QUORVANE_GUI
    for (const char* path : {"usr/bin/quorvane", "usr/share/man/man1/quorvane.1.gz"})
        expected.push_back(path);
    expected.push_back(std::string("usr/share/applications/") + AppId + ".desktop");
    expected.push_back(std::string("usr/share/metainfo/") + AppId + ".metainfo.xml");
    for (const unsigned size : {16u, 22u, 24u, 32u, 48u, 64u, 128u, 256u}) {
        const std::string name = std::to_string(size) + "x" + std::to_string(size);
        const std::string icon = "usr/share/icons/hicolor/" + name + "/apps/quorvane.png";
        expected.push_back(icon);
        EXPECT_EQ(PngSize(Installation().Root() / icon), std::pair(size, size)) << icon;
    }
#endif
#ifdef QUORVANE_HELP_FILE
    expected.push_back("usr/share/quorvane/qlx.chm");
#endif
    for (const std::string& path : expected)
        EXPECT_TRUE(files.contains(path)) << path;
    // The templates, language files and help pages are those of the program folder, every
    // one of them.
    for (const char* folder : {"template", "language", "help"})
        for (const auto& entry :
             fs::recursive_directory_iterator(fs::path(QUORVANE_BUILD_DIR) / folder)) {
            const std::string path =
                "usr/share/quorvane/" + fs::relative(entry.path(), QUORVANE_BUILD_DIR).string();
            if (entry.is_regular_file()) {
                EXPECT_TRUE(files.contains(path)) << path;
            }
        }
    // Nothing of the program folder that a user writes comes along.
    for (const std::string& path : files)
        for (const fs::path& part : fs::path(path))
            for (const char* written : {"qlx.ini", "report", "DownloadFiles"})
                EXPECT_NE(part, written) << path;
}

#ifdef QUORVANE_GUI
TEST_F(InstallTest, DesktopEntryAndAppStreamMetadataPassTheirCheckers) {
    const fs::path entry = Installed(std::string("share/applications/") + AppId + ".desktop");
    const TProgramRun desktop = RunProgram({"desktop-file-validate", entry.string()});
    EXPECT_EQ(desktop.Status, 0) << desktop.Output;
    EXPECT_EQ(desktop.Output, "");
    // The tree: the metadata, the desktop entry it launches and the icon it names, together.
    const TProgramRun metadata = RunProgram(
        {"appstreamcli", "validate-tree", "--no-net", (Installation().Root() / "usr").string()});
    EXPECT_EQ(metadata.Status, 0) << metadata.Output;
}
#endif

// Every option that --help lists is named in the manual page and offered by the completion,
// and the completion offers nothing more.
TEST_F(InstallTest, ManualPageAndCompletionNameEveryOptionOfTheHelp) {
    const std::set<std::string> options = HelpOptions(Installed("bin/quorvane-cli"));
    ASSERT_TRUE(options.contains("--json"));
    const TProgramRun page =
        RunProgram({"gzip", "-dc", Installed("share/man/man1/quorvane-cli.1.gz").string()});
    ASSERT_EQ(page.Status, 0);
    // The options the page describes: those in the heading line of a tagged paragraph
    // (".TP"), where troff writes a minus as "\-".
    std::set<std::string> described;
    std::istringstream lines(page.Output);
    const std::regex option(R"(\\-\\-[a-z][a-z\\-]*)");
    for (std::string line, previous; std::getline(lines, line); previous = line) {
        if (previous != ".TP" || !line.starts_with(".B"))
            continue;
        for (auto it = std::sregex_iterator(line.begin(), line.end(), option);
             it != std::sregex_iterator(); ++it) {
            std::string name = it->str();
            std::erase(name, '\\');
            described.insert(name);
        }
    }
    EXPECT_EQ(described, options);

    const fs::path completion = Installed("share/bash-completion/completions/quorvane-cli");
    // What the completion offers for the words typed so far.
    const auto complete = [&](const std::string& words) {
        const std::string script =
            "source /usr/share/bash-completion/bash_completion; source '" + completion.string() +
            "'; COMP_LINE='quorvane-cli " + words + "'; COMP_POINT=${#COMP_LINE}; " +
            "read -ra COMP_WORDS <<< \"$COMP_LINE\"; [[ $COMP_LINE == *' ' ]] && " +
            "COMP_WORDS+=(''); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _quorvane_cli; " +
            "for word in \"${COMPREPLY[@]}\"; do echo \"$word\"; done | sort";
        return RunProgram({"bash", "-c", script}).Output;
    };
    std::string all;
    for (const std::string& each : options)
        all += each + "\n";
    struct TCase {
        std::string words;
        std::string expected;
    };
    const TCase cases[] = {
        {"--", all},
        {"--fo", "--format\n"},
        {"--format ", "csv\nhtml\n"},
        {"--json --format h", "html\n"},
        {"--time-zone ", ""},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(complete(c.words), c.expected) << c.words;
}

// The installed quorvane-cli in a folder nobody may write, for a user with an empty home:
// the settings are read from the user's configuration folder, the report lands in the
// user's data folder, which is made for it, and the installation stays as it was. A run
// that writes no setting and fetches nothing makes no other folder.
TEST_F(InstallTest, ReadOnlyInstallationKeepsTheUsersFilesInTheUsersFolders) {
    struct TCase {
        const char* name;
        const char* settings; // qlx.ini in ~/.config/quorvane before the run; nullptr: none
        const char* domain;   // named on the report
    };
    const TCase cases[] = {
        {"no settings", nullptr, "www.example.com"},
        {"settings", "[Option]\ndomain=www.installed.example\n", "www.installed.example"},
    };
    const std::set<std::string> installed = Installation().Files();
    for (const TCase& c : cases) {
        TTempDir dir;
        const fs::path home = dir.Path() / "home";
        const fs::path config = home / ".config" / "quorvane";
        const fs::path data = home / ".local" / "share" / "quorvane";
        fs::create_directory(home);
        if (c.settings) {
            fs::create_directories(config);
            dir.Write("home/.config/quorvane/qlx.ini", c.settings);
        }
        // Open to the run, which has the rights of "nobody" when the tests run as root.
        for (const auto& entry : fs::recursive_directory_iterator(home))
            fs::permissions(entry.path(), fs::perms::all);
        fs::permissions(home, fs::perms::all);
        const std::string status = RunWithoutRoot([&] {
            setenv("HOME", home.c_str(), 1);
            for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                                         "XDG_STATE_HOME", "XDG_RUNTIME_DIR"})
                unsetenv(variable);
            const TProgramRun run = RunProgram(
                {Installed("bin/quorvane-cli").string(), RealLog("logparser-hackers-access.log")});
            return std::to_string(run.Status) + "\n" + run.Output;
        });
        EXPECT_TRUE(status.starts_with("0\n")) << c.name << ": " << status;
        EXPECT_EQ(fs::is_directory(config), c.settings != nullptr) << c.name;
        EXPECT_FALSE(fs::exists(data / "DownloadFiles")) << c.name;
        EXPECT_TRUE(fs::is_regular_file(data / "report" / "index.htm")) << c.name;
        std::string pages;
        for (const auto& page : fs::directory_iterator(data / "report"))
            pages += ReadWholeFile(page.path());
        EXPECT_NE(pages.find(c.domain), std::string::npos) << c.name;
        EXPECT_EQ(Installation().Files(), installed) << c.name;
    }
}

// scripts/run.sh without a display says that the program needs a desktop session, before it
// builds anything, where Qt would stop with advice to reinstall.
TEST_F(InstallTest, RunScriptWithoutADisplayAsksForADesktopSession) {
    const TProgramRun run =
        RunProgram({"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "QT_QPA_PLATFORM",
                    "BUILD_DIR=/nonexistent", "bash", QUORVANE_SOURCE_DIR "/scripts/run.sh"});
    EXPECT_EQ(run.Status, 1) << run.Output;
    EXPECT_TRUE(run.Output.starts_with("quorvane needs a desktop session")) << run.Output;
    EXPECT_FALSE(fs::exists("/nonexistent"));
}

} // namespace
