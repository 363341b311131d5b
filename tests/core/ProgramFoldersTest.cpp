// Where the program finds its files, and where it keeps the user's when its folder is
// read-only, as installed.

#include "core/ProgramFolders.h"
#include "core/Settings.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>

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

TEST(ProgramFoldersTest, AWritableProgramFolderKeepsTheSettingsAndFoldersBesideTheProgram) {
    const TPrefix prefix;
    const std::string bin = prefix.bin.string();
    EXPECT_EQ(SettingsFilePath(bin), bin + "/qlx.ini");
    EXPECT_EQ(DefaultFolder(ReportFolderSetting, bin), bin + "/report");
    EXPECT_EQ(DefaultFolder(DownloadFolderSetting, bin), bin + "/DownloadFiles");
}

// A read-only program folder sends qlx.ini to the user's configuration folder and the
// default report and download folders to the user's data folder, by the XDG variables when
// they hold absolute paths, else under the home. The folders are made at the start and the
// settings are written there; the program folder stays as it was.
TEST(ProgramFoldersTest, AReadOnlyProgramFolderKeepsTheUsersFilesInTheUsersFolders) {
    struct TCase {
        const char* name;
        const char* configHome; // relative to the test's folder; nullptr: unset
        const char* dataHome;
        const char* expectedConfig;
        const char* expectedData;
    };
    const TCase cases[] = {
        {"unset", nullptr, nullptr, "home/.config/quorvane", "home/.local/share/quorvane"},
        {"set", "config", "data", "config/quorvane", "data/quorvane"},
        {"relative", "", "", "home/.config/quorvane", "home/.local/share/quorvane"},
    };
    for (const TCase& c : cases) {
        const TPrefix prefix;
        const fs::path root = prefix.dir.Path();
        // Open to the child, which has the rights of "nobody" when the tests run as root.
        for (const char* folder : {"home", "config", "data"}) {
            fs::create_directory(root / folder);
            fs::permissions(root / folder, fs::perms::all);
        }
        fs::permissions(prefix.bin, fs::perms(0555));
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
            const std::string bin = prefix.bin.string();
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
        EXPECT_TRUE(fs::is_directory(data / "report")) << c.name;
        EXPECT_TRUE(fs::is_directory(data / "DownloadFiles")) << c.name;
        EXPECT_TRUE(fs::is_empty(prefix.bin)) << c.name;
    }
}

} // namespace
