// Where the program finds its files, and where it keeps the user's when its folder is
// read-only, as installed.

#include "core/ProgramFolders.h"
#include "core/Settings.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

namespace {

namespace fs = std::filesystem;

// An installed prefix: the program folder bin/ and the share folder share/quorvane/.
struct TPrefix {
    TTempDir dir;
    fs::path bin = dir.Path() / "bin";
    fs::path share = dir.Path() / "share" / "quorvane";

    TPrefix() {
        fs::create_directories(bin);
        fs::create_directories(share);
    }
};

TEST(ProgramFoldersTest, AProgramFileIsTakenBesideTheProgramFirstThenFromTheShareFolder) {
    struct TCase {
        const char* name;
        bool beside;
        bool shared;
        bool expectShared;
    };
    const TCase cases[] = {
        {"english.tip", true, true, false},      {"qlx.chm", false, true, true},
        {"template/english", false, true, true}, {"language", true, false, false},
        {"missing.tip", false, false, false},
    };
    for (const TCase& c : cases) {
        const TPrefix prefix;
        for (const auto& [present, folder] :
             {std::pair{c.beside, prefix.bin}, std::pair{c.shared, prefix.share}})
            if (present)
                fs::create_directories(folder / c.name);
        const fs::path expected = (c.expectShared ? prefix.share : prefix.bin) / c.name;
        EXPECT_EQ(ProgramFile(c.name, prefix.bin.string()), expected.string()) << c.name;
    }
}

// qlx.ini and the default report and download folders stay beside the program in a program
// folder of its own that can be written; a read-only or installed program keeps them in
// the user's folders: by the XDG variables when they hold absolute paths, else under the
// home. The user's folders are made at the start and the settings are written there.
TEST(ProgramFoldersTest, TheUsersFilesLieBesideAWritableProgramFolderElseInTheUsersFolders) {
    enum TLayout { ProgramFolder, ReadOnly, Installed, ProgramFolderBesideAShareFolder };
    struct TCase {
        const char* name;
        TLayout layout;
        const char* configHome; // relative to the test's folder; nullptr: unset
        const char* dataHome;
        const char* expectedConfig; // relative to the test's folder
        const char* expectedData;
    };
    const TCase cases[] = {
        {"program folder", ProgramFolder, nullptr, nullptr, "bin", "bin"},
        {"beside a share folder", ProgramFolderBesideAShareFolder, nullptr, nullptr, "bin", "bin"},
        {"read-only", ReadOnly, nullptr, nullptr, "home/.config/quorvane",
         "home/.local/share/quorvane"},
        {"read-only, XDG set", ReadOnly, "config", "data", "config/quorvane", "data/quorvane"},
        {"read-only, XDG relative", ReadOnly, "", "", "home/.config/quorvane",
         "home/.local/share/quorvane"},
        {"installed", Installed, nullptr, nullptr, "home/.config/quorvane",
         "home/.local/share/quorvane"},
    };
    for (const TCase& c : cases) {
        const TPrefix prefix;
        const fs::path root = prefix.dir.Path();
        // Open to the child, which has the rights of "nobody" when the tests run as root.
        for (const char* folder : {"home", "config", "data"}) {
            fs::create_directory(root / folder);
            fs::permissions(root / folder, fs::perms::all);
        }
        if (c.layout == ProgramFolderBesideAShareFolder)
            fs::create_directory(prefix.bin / "template");
        if (c.layout == ProgramFolder)
            fs::remove(prefix.share);
        fs::permissions(prefix.bin, c.layout == ReadOnly ? fs::perms(0555) : fs::perms::all);
        const std::string bin = prefix.bin.string();
        const std::string result = RunWithoutRoot([&] {
            setenv("HOME", (root / "home").c_str(), 1);
            const auto setOrUnset = [&](const char* variable, const char* value) {
                if (!value)
                    unsetenv(variable);
                else if (*value)
                    setenv(variable, (root / value).c_str(), 1);
                else
                    setenv(variable, "relative/folder", 1);
            };
            setOrUnset("XDG_CONFIG_HOME", c.configHome);
            setOrUnset("XDG_DATA_HOME", c.dataHome);
            MakeUserFolders(bin);
            TSettingsFile(SettingsFilePath(bin)).WriteString(DomainSetting, "www.example.org");
            return SettingsFilePath(bin) + "|" + DefaultFolder(ReportFolderSetting, bin) + "|" +
                   DefaultFolder(DownloadFolderSetting, bin);
        });
        const fs::path config = root / c.expectedConfig;
        const fs::path data = root / c.expectedData;
        EXPECT_EQ(result, (config / "qlx.ini").string() + "|" + (data / "report").string() + "|" +
                              (data / "DownloadFiles").string())
            << c.name;
        EXPECT_EQ(TSettingsFile((config / "qlx.ini").string()).ReadString(DomainSetting),
                  "www.example.org")
            << c.name;
        // The user's folders are made; a program folder is left as the build laid it out.
        const bool userFolders = std::string_view(c.expectedData) != "bin";
        EXPECT_EQ(fs::is_directory(data / "report"), userFolders) << c.name;
        EXPECT_EQ(fs::is_directory(data / "DownloadFiles"), userFolders) << c.name;
    }
}

} // namespace
