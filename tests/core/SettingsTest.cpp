/*
 * Puts a settings file through reads and writes on real files in a fresh temporary folder for each
 * test. The read tests compare values from hand-made text with tables of expected strings, numbers
 * and booleans, including the cases where the caller's default must come back. The write tests
 * compare the whole file byte for byte, so a change to a neighbouring line, a line end or the
 * order of keys shows up. The refusal tests also check the file's rights and count the folder's
 * entries, which reveals a leftover temporary file, and run the write through RunWithoutRoot
 * because root is not bound by permission bits.
 */
#include "core/Settings.h"
#include "core/Errors.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

namespace fs = std::filesystem;

// Written by hand: names in other letter cases, blanks, quotes, numbers of every form.
constexpr std::string_view HandWritten = "; settings written by hand\r\n"
                                         "[window]\r\n"
                                         "ToolsBar=0\r\n"
                                         "  top = 0x20  \r\n"
                                         "left=$1F\r\n"
                                         "width=\"700\"\r\n"
                                         "height=-12\r\n"
                                         "max=yes\r\n"
                                         "Language=  \"  Deutsch \"  \r\n"
                                         "\r\n"
                                         "[ Option ]\r\n"
                                         "Sessions=3O\r\n"
                                         "TimeZone=+5\r\n"
                                         "Save=  'C:\\my report'\r\n"
                                         "domain='www.quoted.example\r\n"
                                         "stray text\r\n"
                                         ";Save=commented out\r\n"
                                         "Big=0XFFFFFFFF\r\n"
                                         "Over=2147483648\r\n"
                                         "Low=-2147483648\r\n"
                                         "Bare=0x\r\n"
                                         "Dollar=$\r\n"
                                         "[STARTUP]\r\n"
                                         "tips=0\r\n"
                                         "[option]\r\n"
                                         "Sessions=99\r\n";

// The fallbacks "-" and -7 are values that HandWritten does not hold, so a result equal to one of
// them can only mean that the key was not found or its text was not accepted.
TEST(SettingsTest, ReadsHandWrittenFile) {
    TTempDir dir;
    const TSettingsFile ini(dir.Write("qlx.ini", HandWritten));
    struct TextCase {
        const char* section;
        const char* key;
        const char* expected;
    };
    // Blanks around a value go first, then one pair of matching quotes, and blanks inside the
    // quotes stay: `  "  Deutsch "  ` reads as `  Deutsch `. A quote without its partner is part
    // of the value. A line without "=" and a line starting with ";" give no key, and "[ Option ]"
    // is found as "Option".
    const TextCase texts[] = {
        {"WINDOW", "language", "  Deutsch "},
        {"Option", "SAVE", "C:\\my report"},
        {"OPTION", "domain", "'www.quoted.example"},
        {"Option", "Sessions", "3O"}, // the first of two sections of one name counts
        {"Option", "stray text", "-"},
        {"Option", ";Save", "-"},
        {"FTP", "port", "-"},
        {"window", "missing", "-"},
    };
    for (const TextCase& c : texts)
        EXPECT_EQ(ini.ReadString(c.section, c.key, "-"), c.expected) << c.section << "/" << c.key;

    struct IntegerCase {
        const char* section;
        const char* key;
        std::int32_t expected;
    };
    // Hexadecimal is taken after 0x or $, so 0x20 is 32 and $1F is 31. It may fill all 32 bits,
    // which makes 0XFFFFFFFF come out as -1, while a decimal must fit the signed range: 2147483648
    // is one too many and gives the fallback, -2147483648 just fits. A prefix without digits, or
    // the letter O in "3O", gives the fallback too.
    const IntegerCase integers[] = {
        {"Window", "top", 32},     {"Window", "LEFT", 31},     {"Window", "width", 700},
        {"Window", "height", -12}, {"Option", "Sessions", -7}, {"Option", "TimeZone", 5},
        {"Option", "Big", -1},     {"Option", "Over", -7},     {"Option", "Low", INT32_MIN},
        {"Option", "Bare", -7},    {"Option", "Dollar", -7},   {"Option", "none", -7},
    };
    for (const IntegerCase& c : integers)
        EXPECT_EQ(ini.ReadInteger(c.section, c.key, -7), c.expected) << c.section << "/" << c.key;

    struct BoolCase {
        const char* section;
        const char* key;
        bool defaultValue;
        bool expected;
    };
    // "max=yes" is no number, so the default comes back; it is asked with both defaults, since one
    // alone could not tell this from a fixed answer. A number other than 0 counts as true, as 0x20
    // does for "top".
    const BoolCase booleans[] = {
        {"window", "toolsbar", true, false}, {"startup", "TIPS", true, false},
        {"Window", "max", false, false},     {"Window", "max", true, true},
        {"Window", "top", false, true},      {"WINDOW", "StatusBar", true, true},
    };
    for (const BoolCase& c : booleans)
        EXPECT_EQ(ini.ReadBool(c.section, c.key, c.defaultValue), c.expected)
            << c.section << "/" << c.key << "/" << c.defaultValue;
}

TEST(SettingsTest, LongValueIsCutAndMissingFileGivesDefaults) {
    TTempDir dir;
    const std::string longValue(3000, 'v');
    const TSettingsFile ini(dir.Write("qlx.ini", "[OPTION]\nSave=" + longValue + "\n"));
    // Of the 3000 characters the first 2047 are returned; the rest is dropped without an error.
    EXPECT_EQ(ini.ReadString("Option", "Save", ""), longValue.substr(0, 2047));

    // Reading a file that does not exist is no error: each setting brings its own default, and the
    // last check makes sure that reading did not create the file.
    const TSettingsFile none((dir.Path() / "none.ini").string());
    EXPECT_EQ(none.ReadString(LanguageSetting), "English");
    EXPECT_EQ(none.ReadInteger(WindowWidthSetting), 638);
    EXPECT_TRUE(none.ReadBool(ToolsBarSetting));
    EXPECT_FALSE(fs::exists(none.Path()));
}

// A number setting is its stored text when that is a whole number within the range, else
// the default with a message naming the key and the file.
TEST(SettingsTest, AnUnreadableNumberCountsAsItsDefaultAndIsNamed) {
    TTempDir dir;
    const TSettingsFile ini((dir.Path() / "qlx.ini").string());
    // Each pair is the stored text and the text expected back; a null first means no key at all, a
    // null second means the text is rejected. Accepted text comes back as it was stored, so "+45"
    // keeps its sign. 0 and 1441 lie just outside the range, and 0x20 is rejected here although
    // ReadInteger takes it. An empty value is rejected with a message, whereas a missing key gives
    // the default silently.
    const std::pair<const char*, const char*> cases[] = {
        {nullptr, "30"},  {"45", "45"},   {"+45", "+45"},    {"1440", "1440"},  {"abc", nullptr},
        {"+-5", nullptr}, {"0", nullptr}, {"1441", nullptr}, {"0x20", nullptr}, {"", nullptr},
    };
    for (const auto& [stored, read] : cases) {
        // Starts every case without a file, so that the value of the case before cannot be read;
        // removing a file that is not there is no error.
        fs::remove(ini.Path());
        if (stored)
            ini.WriteString(SessionsSetting, stored);
        std::vector<std::string> told;
        EXPECT_EQ(ini.ReadWholeNumber(SessionsSetting, SessionsRange,
                                      [&](const std::string& message) { told.push_back(message); }),
                  read ? read : "30")
            << (stored ? stored : "missing");
        // `stored` can be joined to the message because the one case with a null `stored` expects
        // "30" and so takes the empty branch.
        EXPECT_EQ(told, read ? std::vector<std::string>{}
                             : std::vector<std::string>{
                                   "The setting \"Sessions\" in section [Option] of " + ini.Path() +
                                   " holds \"" + stored +
                                   "\", which is not a whole number from 1 to 1440; the default "
                                   "30 is taken."});
    }
}

// The first write makes the folder of the file: the user's configuration folder is made
// only when something goes into it.
TEST(SettingsTest, TheFirstWriteMakesTheFolder) {
    TTempDir dir;
    const TSettingsFile ini((dir.Path() / "config" / "quorvane" / "qlx.ini").string());
    // Must come before the write: it shows that a read leaves both missing folder levels unmade.
    EXPECT_EQ(ini.ReadString(DomainSetting), DomainSetting.Default);
    EXPECT_FALSE(fs::exists(dir.Path() / "config"));
    ini.WriteString(DomainSetting, "www.written.example");
    EXPECT_EQ(ini.ReadString(DomainSetting), "www.written.example");
}

TEST(SettingsTest, WritesCreateReplaceAndAppend) {
    TTempDir dir;
    const TSettingsFile ini((dir.Path() / "qlx.ini").string());
    ini.WriteString("WINDOW", "language", "English");
    ini.WriteString("Window", "top", "10");
    ini.WriteBool("WINDOW", "ToolsBar", false);
    ini.WriteBool("window", "toolsbar", true); // one key, first letter case kept
    ini.WriteString("OPTION", "domain", "www.example.org");
    // Finds "top" despite the capitals and replaces its value where it stands, so the line keeps
    // its place before ToolsBar and its first spelling.
    ini.WriteString("Window", "TOP", "-4");
    ini.WriteBool("STARTUP", "Tips", false);
    EXPECT_EQ(ReadWholeFile(ini.Path()), "[WINDOW]\r\n"
                                         "language=English\r\n"
                                         "top=-4\r\n"
                                         "ToolsBar=1\r\n"
                                         "[OPTION]\r\n"
                                         "domain=www.example.org\r\n"
                                         "[STARTUP]\r\n"
                                         "Tips=0\r\n");
    EXPECT_EQ(ini.ReadInteger("window", "top", 0), -4);
    EXPECT_TRUE(ini.ReadBool("Window", "ToolsBar", false));
}

TEST(SettingsTest, WriteKeepsEveryOtherLine) {
    TTempDir dir;
    // Mixes both kinds of line end and leaves the last line without one, so that a writer that
    // evens out line ends would fail the comparison.
    const std::string before = "; my notes\n"
                               "[Window]\n"
                               "  top = 5  ; old\r\n"
                               "stray text\n"
                               "\n"
                               "\r\n"
                               "[Option]\n"
                               "  Sessions = 30\n"
                               "[Last]\n"
                               "x=1";
    const std::string path = dir.Write("qlx.ini", before);
    fs::permissions(path, fs::perms(0640));
    fs::create_symlink(path, dir.Path() / "link.ini");
    const TSettingsFile ini((dir.Path() / "link.ini").string());
    ini.WriteString("WINDOW", "Top", "7");
    ini.WriteString("window", "left", "3");
    ini.WriteString("Last", "y", "2");
    ini.WriteString("FTP", "port", "21");
    // A replaced line is written anew as key=value with CRLF: its indent, blanks and trailing ";
    // old" go, but the file's spelling "top" stays. A new key goes after the last line of its
    // section that is not blank, so "left=3" stands before the two empty lines. "x=1" first gets
    // the line end it lacked, or "y=2" would run on in the same line. An unknown section is
    // appended at the end.
    EXPECT_EQ(ReadWholeFile(path), "; my notes\n"
                                   "[Window]\n"
                                   "top=7\r\n"
                                   "stray text\n"
                                   "left=3\r\n"
                                   "\n"
                                   "\r\n"
                                   "[Option]\n"
                                   "  Sessions = 30\n"
                                   "[Last]\n"
                                   "x=1\r\n"
                                   "y=2\r\n"
                                   "[FTP]\r\n"
                                   "port=21\r\n");
    // The link stays a link, the file keeps its rights, and no temporary file is left.
    EXPECT_TRUE(fs::is_symlink(dir.Path() / "link.ini"));
    EXPECT_EQ(fs::status(path).permissions(), fs::perms(0640));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 2);
}

// The text of the error that `write` raised, or "no error".
std::string ErrorText(const std::function<void()>& write) {
    // Only EInOutError becomes text; an exception of another type passes through and fails the
    // test.
    try {
        write();
    } catch (const EInOutError& e) {
        return e.what();
    }
    return "no error";
}

TEST(SettingsTest, RefusedWriteNamesTheFileAndLosesNothing) {
    TTempDir dir;
    const std::string content = "[WINDOW]\r\nlanguage=English\r\n";
    const std::string blocker = dir.Write("file", "not a folder");
    // A path below a plain file: the folder cannot be made there, whatever rights the user has.
    const std::string underFile = blocker + "/qlx.ini";
    EXPECT_EQ(ErrorText([&] { TSettingsFile(underFile).WriteString("WINDOW", "language", "x"); }),
              "Unable to write to " + underFile);
    // The quiet write meets the same obstacle but must not throw.
    EXPECT_NO_THROW(TSettingsFile(underFile).WriteStringQuiet("Window", "top", "1"));

    // A read-only file in a folder open to all and in a read-only folder, refused to the
    // user who runs the tests and to one without root's rights alike.
    struct Case {
        const char* folder;
        fs::perms folderRights;
        fs::perms fileRights;
    };
    // In the first case the folder would allow a new file to be renamed over the old one, so the
    // refusal has to come from the file's own missing write bit.
    const Case cases[] = {{"readonly-file", fs::perms(0777), fs::perms(0444)},
                          {"readonly-file-and-folder", fs::perms(0555), fs::perms(0444)}};
    for (const Case& c : cases) {
        fs::create_directory(dir.Path() / c.folder);
        const std::string path = dir.Write(std::string(c.folder) + "/qlx.ini", content);
        fs::permissions(path, c.fileRights);
        // Comes after the file is written, since a folder with 0555 takes no new file from an
        // ordinary user.
        fs::permissions(dir.Path() / c.folder, c.folderRights);
        const TSettingsFile ini(path);
        const auto write = [&] {
            return ErrorText([&] { ini.WriteBool("window", "ToolsBar", false); });
        };
        EXPECT_EQ(write(), "Unable to write to " + path) << c.folder;
        EXPECT_EQ(RunWithoutRoot(write), "Unable to write to " + path) << c.folder;
        EXPECT_EQ(RunWithoutRoot([&] {
                      return ErrorText([&] { ini.WriteStringQuiet("Window", "max", "1"); });
                  }),
                  "no error")
            << c.folder;
        // Checked after all three attempts, so it covers the quiet write as well, which reports
        // nothing itself.
        EXPECT_EQ(ReadWholeFile(path), content) << c.folder;
        EXPECT_EQ(fs::status(path).permissions(), c.fileRights) << c.folder;
        EXPECT_EQ(
            std::distance(fs::directory_iterator(dir.Path() / c.folder), fs::directory_iterator()),
            1)
            << c.folder;
    }
}

// A writable settings file in a folder the user may not write, as in a program folder: the
// settings are written into the file itself, longer or shorter than before, and the file
// keeps its rights.
TEST(SettingsTest, WritableFileInAReadOnlyFolderIsWrittenInPlace) {
    TTempDir dir;
    const fs::path folder = dir.Path() / "program";
    fs::create_directory(folder);
    const std::string path = dir.Write("program/qlx.ini", "[WINDOW]\r\nlanguage=English\r\n");
    fs::permissions(path, fs::perms(0666));
    fs::permissions(folder, fs::perms(0555));
    const TSettingsFile ini(path);
    EXPECT_EQ(RunWithoutRoot([&] {
                  return ErrorText([&] {
                      // The file goes from 28 bytes to 21, then 55, then 40. Writing in place must
                      // therefore also cut the file to its new length, or the end of the longer
                      // path would remain after "Save=/r".
                      ini.WriteString("Window", "language", "");
                      ini.WriteString("Option", "Save", "/home/user/report");
                      ini.WriteString("Option", "Save", "/r");
                  });
              }),
              "no error");
    EXPECT_EQ(ReadWholeFile(path), "[WINDOW]\r\nlanguage=\r\n[Option]\r\nSave=/r\r\n");
    EXPECT_EQ(fs::status(path).permissions(), fs::perms(0666));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST(SettingsTest, DefaultsOfTheKeyTable) {
    EXPECT_EQ(DefaultWindowTop(768), 150);
    EXPECT_EQ(DefaultWindowLeft(1024), 193);
    // Integer division towards zero: a small screen gives a negative position.
    EXPECT_EQ(DefaultWindowTop(400), -34);
    // 601 less the default width 638 is -37, and half of that is cut to -18; rounding down would
    // give -19.
    EXPECT_EQ(DefaultWindowLeft(601), -18);
}

} // namespace
