#include "download/DownloadRules.h"
#include "core/Errors.h"
#include "download/TransferFiles.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <vector>

namespace {

struct TNamingCase {
    std::vector<std::string> Existing; // files already in the folder ("dir/" a folder)
    std::string Name;
    std::string Expected; // under the folder
};

TEST(MakeDownloadFileNameTest, FirstFreeStemCounterExtension) {
    const TNamingCase cases[] = {
        {{}, "access.log", "access.log"},
        {{"access.log"}, "access.log", "access0.log"},
        {{"access.log", "access0.log"}, "access.log", "access1.log"},
        {{"access.log", "access1.log"}, "access.log", "access0.log"},
        {{"access0.log"}, "access.log", "access.log"},
        {{"ex.2002.log"}, "ex.2002.log", "ex.20020.log"},
        {{"access_log"}, "access_log", "access_log0"},
        {{"access_log", "access_log0"}, "access_log", "access_log1"},
        {{".htaccess"}, ".htaccess", "0.htaccess"},
        {{"get?f=a.log"}, "get?f=a.log", "get?f=a0.log"},
        // Folders are no files: the empty name gives the folder itself, and a folder of
        // the candidate's name is not skipped.
        {{}, "", ""},
        {{"access.log/"}, "access.log", "access.log"},
    };
    for (const TNamingCase& c : cases) {
        TTempDir dir;
        const std::string folder = dir.Path().string() + "/";
        for (const std::string& existing : c.Existing)
            if (existing.ends_with('/'))
                std::filesystem::create_directory(folder + existing);
            else
                dir.Write(existing, "x");
        EXPECT_EQ(MakeDownloadFileName(folder, c.Name), folder + c.Expected) << c.Name;
    }
}

TEST(MakeDownloadFileNameTest, UsesTheDownloadFolderOfTheProgram) {
    TTempDir dir;
    const std::string saved = AppDir;
    AppDir = dir.Path().string();
    std::filesystem::create_directory(dir.Path() / "DownloadFiles");
    dir.Write("DownloadFiles/access.log", "x");
    EXPECT_EQ(DownloadFolder(), AppDir + "/DownloadFiles/");
    EXPECT_EQ(MakeDownloadFileName("access.log"), AppDir + "/DownloadFiles/access0.log");
    AppDir = saved;
}

TEST(MakeDownloadFileNameTest, ANameTooLongToHoldIsReturnedAsItIs) {
    TTempDir dir;
    const std::string folder = dir.Path().string() + "/";
    const std::string name = std::string(300, 'a') + ".log";
    EXPECT_EQ(MakeDownloadFileName(folder, name), folder + name);
}

struct TCheckCase {
    TDownloadEntries Entries;
    std::string Expected;
};

TEST(CheckDownloadInputTest, ListsEveryFailedEntryOfTheChosenSource) {
    const std::string heading = "We found the follow error:\r\n\r\n";
    const std::string noHttp = "* No found \"http://\" in URL.\r\n";
    const std::string noPort = "* Ftp port is NULL.\r\n";
    const std::string noPath = "* Local Path is NULL.\r\n";
    const TCheckCase cases[] = {
        {{0, "http://www.example.com/logs/access.log", "/dl", "", ""}, ""},
        {{0, "HTTP://WWW.EXAMPLE.COM/access.log", "/dl", "", ""}, ""},
        {{0, "see http://www.example.com/", "/dl", "", ""}, ""},
        {{0, "https://www.example.com/access.log", "/dl", "", ""}, heading + noHttp},
        {{0, "www.example.com/access.log", "", "", ""}, heading + noHttp + noPath},
        {{0, "http://www.example.com/", "", "21", "/dl"}, heading + noPath},
        // The web box's entries are not read while the FTP server is chosen, and back.
        {{1, "", "", "21", "/dl"}, ""},
        {{1, "https://x", "", "", ""}, heading + noPort + noPath},
        {{1, "", "", "", "/dl"}, heading + noPort},
        {{1, "", "", "21a", ""}, heading + noPath},
        {{2, "", "", "21", ""}, heading + noPath},
    };
    for (const TCheckCase& c : cases)
        EXPECT_EQ(CheckDownloadInput(c.Entries), c.Expected)
            << c.Entries.Source << " " << c.Entries.HttpAddress;
}

TEST(ConvertPortTextTest, WholeNumbersOnly) {
    EXPECT_EQ(ConvertPortText("21"), 21);
    EXPECT_EQ(ConvertPortText("+2121"), 2121);
    EXPECT_EQ(ConvertPortText("-1"), -1);
    EXPECT_EQ(ConvertPortText("2147483647"), 2147483647);
    for (const char* text : {"21a", "", " 21", "21 ", "2147483648", "0x15", "2 1"}) {
        try {
            ConvertPortText(text);
            ADD_FAILURE() << text;
        } catch (const EConvertError& error) {
            EXPECT_EQ(error.what(), "'" + std::string(text) + "' is not a valid integer value");
        }
    }
}

TEST(DownloadProgressPositionTest, RoundsHalvesToEvenAndWaitsForASize) {
    const std::tuple<std::int64_t, std::int64_t, std::optional<std::int32_t>> cases[] = {
        {0, 0, std::nullopt}, {700, 0, std::nullopt},
        {0, 1024, 0},         {512, 1024, 50},
        {1, 8, 12},           {3, 8, 38},
        {5, 8, 62},           {1024, 1024, 100},
        {1, 3, 33},           {2, 3, 67},
        {1, 200, 0},          {3, 200, 2},
    };
    for (const auto& [received, announced, expected] : cases)
        EXPECT_EQ(DownloadProgressPosition(received, announced), expected)
            << received << "/" << announced;
}

TEST(MaskPasswordTest, OnlyThePasswordIsHidden) {
    const std::pair<const char*, const char*> cases[] = {
        {"ftp://user:secret@host:21/logs/access.log", "ftp://user:***@host:21/logs/access.log"},
        {"http://user:se:cr@et@host/a.log", "http://user:***@host/a.log"},
        {"http://user:@host/", "http://user:***@host/"},
        {"ftp://user@host/a.log", "ftp://user@host/a.log"},
        {"http://host/a@b:c.log", "http://host/a@b:c.log"},
        {"http://host/?q=a:b@c", "http://host/?q=a:b@c"},
        {"http://host:8080/a.log", "http://host:8080/a.log"},
        {"user:secret@host", "user:***@host"},
        {"", ""},
        // Addresses that do not parse: the password holds a character that ends the host.
        {"ftp://bob:pa/ss@host/logs/access.log", "ftp://bob:***@host/logs/access.log"},
        {"ftp://bob:pa#ss@host/a.log", "ftp://bob:***@host/a.log"},
        {"ftp://bob:pa?ss@host:21/a.log", "ftp://bob:***@host:21/a.log"},
        {"bob:pa/ss@host", "bob:***@host"},
        // The last "@" ends the password wherever it stands: more is hidden, never less.
        {"http://bob:secret@host/a@b.log", "http://bob:***@b.log"},
        {"http://host:8080/a@b.log", "http://host:***@b.log"},
    };
    for (const auto& [address, shown] : cases)
        EXPECT_EQ(MaskPassword(address), shown) << address;
}

TEST(TransferFileTest, NewUniqueFilesThatGoUnlessKept) {
    TTempDir dir;
    std::string kept;
    {
        TTransferFile first(dir.Path().string(), "qlx", "", true);
        TTransferFile second(dir.Path().string(), "qlx", "", true);
        EXPECT_NE(first.Path(), second.Path());
        EXPECT_TRUE(std::filesystem::path(first.Path()).filename().string().starts_with("qlx"));
        struct stat info;
        ASSERT_EQ(stat(first.Path().c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600);
        std::fputs("kept", first.Stream());
        EXPECT_TRUE(first.Close());
        first.Keep();
        kept = first.Path();
    }
    EXPECT_EQ(ReadWholeFile(kept), "kept");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
    // A folder that cannot hold files: its parent is a file.
    const std::string file = dir.Write("file", "");
    EXPECT_THROW(TTransferFile(file + "/sub", "qlx", "", true), EInOutError);
}

TEST(MoveFileNoReplaceTest, MovesButNeverOverwrites) {
    TTempDir dir;
    const std::string from = dir.Write("from", "new");
    const std::string taken = dir.Write("taken", "old");
    EXPECT_EQ(MoveFileNoReplace(from, taken), std::errc::file_exists);
    EXPECT_EQ(ReadWholeFile(from), "new");
    EXPECT_EQ(ReadWholeFile(taken), "old");
    EXPECT_TRUE(MoveFileNoReplace(from, dir.Path().string() + "/" + std::string(300, 'a')));
    EXPECT_TRUE(MoveFileNoReplace(from, dir.Path().string() + "/"));
    EXPECT_TRUE(std::filesystem::exists(from));
    EXPECT_FALSE(MoveFileNoReplace(from, dir.Path().string() + "/moved"));
    EXPECT_FALSE(std::filesystem::exists(from));
    EXPECT_EQ(ReadWholeFile(dir.Path() / "moved"), "new");
}

TEST(MoveFileNoReplaceTest, MovesToAnotherFileSystem) {
    TTempDir dir;
    const std::filesystem::path other = "/dev/shm";
    struct stat here;
    struct stat there;
    if (stat(dir.Path().c_str(), &here) != 0 || stat(other.c_str(), &there) != 0 ||
        here.st_dev == there.st_dev)
        GTEST_SKIP() << "no second file system at " << other;
    const std::string from = dir.Write("from", "moved across");
    TTransferFile target(other.string(), "quorvane-test-", "", true);
    const std::string to = target.Path() + ".log";
    EXPECT_FALSE(MoveFileNoReplace(from, to));
    EXPECT_FALSE(std::filesystem::exists(from));
    EXPECT_EQ(ReadWholeFile(to), "moved across");
    std::filesystem::remove(to);
    // Only the moved file is left there: no copy under a name of its own.
    for (const auto& entry : std::filesystem::directory_iterator(other))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".quorvane-"));
}

} // namespace
