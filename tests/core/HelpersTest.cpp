/*
 * Pins down small text, path, size and settings helpers, mostly through tables of input and
 * expected output chosen where a result changes form. Only the file size test touches the disk, in
 * a temporary directory; the others compare what a call returns or, for the download settings,
 * what it leaves in the record.
 */
#include "core/Helpers.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

TEST(HelpersTest, FormatByteSizeCutsToHundredths) {
    // 1044 / 1024 is 1.0195, shown as 1.01 and not 1.02; likewise 1048575 stays at 1023.99 KB. GB
    // is the largest unit, so 2^40 bytes give 1024.00 GB.
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "0 Bytes"},
        {-5, "-5 Bytes"},
        {1023, "1023 Bytes"},
        {1024, "1.00 KB"},
        {1034, "1.00 KB"},
        {1044, "1.01 KB"},
        {1075, "1.04 KB"},
        {1536, "1.50 KB"},
        {1048575, "1023.99 KB"},
        {1048576, "1.00 MB"},
        {1073741823, "1023.99 MB"},
        {1073741824, "1.00 GB"},
        {1610612736, "1.50 GB"},
        {1099511627776, "1024.00 GB"},
    };
    for (const auto& [size, text] : cases)
        EXPECT_EQ(FormatByteSize(size), text) << size;
}

TEST(HelpersTest, ExtractUrlFileNameTakesTheLastPart) {
    // Both kinds of slash separate parts. A query, a fragment and %20 stay in the name as they
    // are, and an address without a path yields its host.
    const std::pair<const char*, const char*> cases[] = {
        {"http://www.example.com/logs/access.log", "access.log"},
        {"http://www.example.com/logs/", ""},
        {"http://www.example.com", "www.example.com"},
        {"/pub/logs\\ex021205.log", "ex021205.log"},
        {"access_log", "access_log"},
        {"http://www.example.com/get?f=a.log", "get?f=a.log"},
        {"ftp://host/a%20b.log#x", "a%20b.log#x"},
        {"", ""},
    };
    for (const auto& [text, name] : cases)
        EXPECT_EQ(ExtractUrlFileName(text), name) << text;
}

TEST(HelpersTest, AddTrailingBackslashUsesTheNativeSeparator) {
    // An empty path becomes "/", the root directory, and a trailing backslash does not count as a
    // separator.
    const std::pair<const char*, const char*> cases[] = {
        {"/opt/quorvane/language", "/opt/quorvane/language/"},
        {"/", "/"},
        {"", "/"},
        {"C:\\", "C:\\/"},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(AddTrailingBackslash(path), expected) << path;
}

TEST(HelpersTest, FileSizeOfMeasuresFilesAndGivesZeroOtherwise) {
    TTempDir dir;
    EXPECT_EQ(FileSizeOf(dir.Write("a.log", std::string(5000, 'x'))), 5000);
    EXPECT_EQ(FileSizeOf(dir.Write("empty.log", "")), 0);
    // A missing file and a directory give 0 just as an empty file does, so 0 alone does not tell
    // them apart.
    EXPECT_EQ(FileSizeOf((dir.Path() / "missing.log").string()), 0);
    EXPECT_EQ(FileSizeOf(dir.Path().string()), 0);
}

TEST(HelpersTest, VersionTextOfBothKinds) {
    EXPECT_EQ(GetVersionText(0), "1.1.0");
    EXPECT_EQ(GetVersionText(1), "116");
    EXPECT_EQ(GetVersionText(2), "");
}

TEST(HelpersTest, ResetDownloadSettingsRestoresEveryMember) {
    // The values are given by position, so their order must follow the member order of
    // TDownloadStruct.
    TDownloadStruct info{true,     true,   1,        "host", 2121,   "user",
                         "secret", "/tmp", "/x.log", true,   "x.log"};
    ResetDownloadSettings(info);
    EXPECT_FALSE(info.AnalyseAfterDownload || info.Confirmed || info.Completed);
    EXPECT_EQ(info.Source, 0);
    EXPECT_EQ(info.Port, 21);
    for (const std::string* text : {&info.Address, &info.UserName, &info.Password, &info.LocalPath,
                                    &info.RemotePath, &info.DownloadedFile})
        EXPECT_TRUE(text->empty());
}

} // namespace

TEST(HelpersTest, TerminalTextEscapesEveryControlCharacter) {
    // Bytes C2 9B encode U+009B. Their literal is split from "31m" because a hex escape takes in
    // the hex digits that follow it, and \x9B31 would not fit a char.
    const std::pair<std::string, std::string> cases[] = {
        {"plain /index.html", "plain /index.html"},
        {"\x1b]0;owned\x07", "\\x1b]0;owned\\x07"},   // retitles the terminal
        {"\x1b[2J\x1b[H", "\\x1b[2J\\x1b[H"},         // clears it
        {"a\r\nb\tc\x7f", "a\\x0d\\x0ab\\x09c\\x7f"}, // line breaks, tab, DEL
        {"\xC2\x9B"
         "31m",
         "\\u009b31m"},                                   // C1 CSI in UTF-8
        {"caf\xC3\xA9 \xC2\xA0", "caf\xC3\xA9 \xC2\xA0"}, // letters and a no-break space stay
        {"\xC2", "\xC2"},                                 // a cut sequence stays as it is
    };
    for (const auto& [text, shown] : cases)
        EXPECT_EQ(TerminalText(text), shown) << text;
}
