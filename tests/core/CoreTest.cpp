/*
 * Exercises date encoding, the reset of an analysis record, JSON escaping and writing, and line
 * reading. Dates go through EncodeSeconds to a whole number of seconds, then through
 * SecondsToDateTime to a day count, which the decoding and formatting checks take in turn. The
 * reader tests write their input into a temporary directory and collect the lines through ReadAll,
 * so that one text can be read at several block sizes.
 */
#include "core/DateTime.h"
#include "core/Errors.h"
#include "core/Json.h"
#include "core/TextLineReader.h"
#include "core/Unit_Util.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(DateTimeTest, DaysSinceTheEndOf1899) {
    EXPECT_EQ(*EncodeSeconds({1899, 12, 30, 0, 0, 0}), 0);
    // Day 0 is 30 December 1899, so 31 December is day 1 and 1 January 1900 is day 2, or 172800
    // seconds.
    EXPECT_EQ(*EncodeSeconds({1900, 1, 1, 0, 0, 0}), 2 * 86400);
    EXPECT_DOUBLE_EQ(SecondsToDateTime(*EncodeSeconds({2000, 10, 10, 12, 0, 0})), 36809.5);
    // 13:55:36 is second 50136 of 86400, a fraction of a day that a double cannot hold exactly, so
    // decoding must still come back to second 36 and not fall to 35.
    const TDateTimeParts p =
        DecodeDateTime(SecondsToDateTime(*EncodeSeconds({2026, 12, 15, 13, 55, 36})));
    EXPECT_EQ(std::vector<int>({p.Year, p.Month, p.Day, p.Hour, p.Minute, p.Second}),
              std::vector<int>({2026, 12, 15, 13, 55, 36}));
    // An impossible date gives an empty result instead of rolling over to 1 March, so a caller has
    // to test the result before dereferencing it.
    EXPECT_FALSE(EncodeSeconds({2001, 2, 29, 0, 0, 0}));
    EXPECT_TRUE(EncodeSeconds({2004, 2, 29, 0, 0, 0}));
}

TEST(DateTimeTest, CLocaleWritesIsoAndLeavesOutMidnight) {
    // The tests run with LC_ALL=C.
    EXPECT_EQ(FormatDateTime(SecondsToDateTime(*EncodeSeconds({2026, 12, 15, 13, 55, 36}))),
              "2026-12-15 13:55:36");
    EXPECT_EQ(FormatDateTime(SecondsToDateTime(*EncodeSeconds({2026, 12, 15, 0, 0, 0}))),
              "2026-12-15");
    EXPECT_EQ(FormatDateTime(SecondsToDateTime(*EncodeSeconds({1999, 1, 2, 0, 0, 1}))),
              "1999-01-02 00:00:01");
}

TEST(ResetAnalysisTest, ClearsResultsAndKeepsSettings) {
    // The results start with values other than their reset ones, so a field the reset skips shows
    // up; Cancelled is cleared with them.
    TAnalysisStruct info;
    info.DoAnalysis = true;
    info.DomainName = "www.example.com";
    info.ReportDir = "/tmp/report";
    info.ReportFormat = TReportFormat::Csv;
    info.SessionMinutes = 30;
    info.Cancelled = true;
    info.FirstTime = 3.0;
    info.TotalHits = 9;
    info.TotalBytes = 99;
    info.AvgBytesPerHit = 11;
    info.ReportDate = "x";
    ResetAnalysis(info);
    EXPECT_TRUE(info.DoAnalysis);
    EXPECT_EQ(info.DomainName, "www.example.com");
    EXPECT_EQ(info.ReportDir, "/tmp/report");
    EXPECT_EQ(info.ReportFormat, TReportFormat::Csv);
    EXPECT_EQ(info.SessionMinutes, 30);
    EXPECT_FALSE(info.Cancelled);
    EXPECT_EQ(info.FirstTime, 0.0);
    EXPECT_EQ(info.TotalHits, 0);
    EXPECT_EQ(info.TotalBytes, 0);
    EXPECT_EQ(info.AvgBytesPerHit, 0);
    EXPECT_TRUE(info.ReportDate.empty());
}

TEST(JsonStringTest, StaysInertInsideAScript) {
    EXPECT_EQ(JsonString("plain"), "\"plain\"");
    EXPECT_EQ(JsonString("</script><b>&\"\\"), R"("\u003c/script\u003e\u003cb\u003e\u0026\"\\")");
    EXPECT_EQ(JsonString("a\nb\x01\x7f"), R"("a\nb\u0001\u007f")");
    EXPECT_EQ(JsonString("key one\tkey \"two\"\rend ~"), R"("key one\tkey \"two\"\rend ~")");
    EXPECT_EQ(JsonString("\xE2\x80\xA8\xE2\x80\xA9"), R"("\u2028\u2029")");
    EXPECT_EQ(JsonString("caf\xC3\xA9"), "\"caf\xC3\xA9\"");
    // Invalid UTF-8: a lone continuation byte, a truncated sequence, an overlong form.
    EXPECT_EQ(JsonString("\x80z\xC3"), "\"\xEF\xBF\xBDz\xEF\xBF\xBD\"");
    EXPECT_EQ(JsonString("\xC0\xAF"), "\"\xEF\xBF\xBD\xEF\xBF\xBD\"");
    // These bytes would encode the surrogate U+D800, which UTF-8 forbids; each of the three
    // becomes its own U+FFFD.
    EXPECT_EQ(JsonString("\xED\xA0\x80"), "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\"");
}

std::vector<std::string> ReadAll(const std::string& path, std::size_t blockSize) {
    TTextLineReader reader(path, blockSize);
    std::vector<std::string> lines;
    std::string_view line;
    while (reader.NextLine(line))
        lines.emplace_back(line);
    return lines;
}

TEST(TextLineReaderTest, SameLinesWhateverTheBlockSize) {
    TTempDir dir;
    const std::string longLine(5000, 'x');
    // Blank lines vanish, leading blanks and line ends go, trailing spaces stay, and a lone
    // carriage return is dropped without splitting "middle". With blocks of 16 bytes the
    // 5000-character line spans more than 300 of them.
    const std::string path =
        dir.Write("t.txt", "\r\n  first\r\n\n\t\tsecond  \r\nmid\rdle\n" + longLine + "\r\nlast");
    const std::vector<std::string> expected = {"first", "second  ", "middle", longLine, "last"};
    for (const std::size_t block : {16, 17, 64, 1000, 1 << 20})
        EXPECT_EQ(ReadAll(path, block), expected) << block;
}

TEST(TextLineReaderTest, EndMarkAndEmptyFiles) {
    TTempDir dir;
    // Byte 0x1A ends the text when it begins a line, but stays as data inside one.
    EXPECT_EQ(ReadAll(dir.Write("a", "one\n\x1atwo\n"), 16), std::vector<std::string>{"one"});
    EXPECT_EQ(ReadAll(dir.Write("b", "o\x1ane\n"), 16), std::vector<std::string>{"o\x1ane"});
    EXPECT_TRUE(ReadAll(dir.Write("c", ""), 16).empty());
    EXPECT_TRUE(ReadAll(dir.Write("d", " \r\n\t\n"), 16).empty());
    EXPECT_THROW(TTextLineReader((dir.Path() / "missing").string()), EInOutError);
}

} // namespace

// The one JSON writer: separators placed between members and elements at every depth,
// names and texts escaped, numbers as they read back.
TEST(CoreTest, JsonWriterPlacesSeparatorsAtEveryDepth) {
    std::string out = "x = ";
    TJsonWriter json(out);
    json.BeginObject().Key("a").Integer(-1).Key("b").BeginArray();
    json.BeginArray().EndArray().BeginObject().EndObject().Null().String("<\"q\">");
    // 0.1 is written with 17 significant digits, enough to read back the same double.
    json.EndArray().Key("c\n").Real(0.1).Key("d").BeginObject().Key("e").Integer(0);
    json.EndObject().EndObject();
    EXPECT_EQ(out, "x = {\"a\": -1, \"b\": [[], {}, null, \"\\u003c\\\"q\\\"\\u003e\"], "
                   "\"c\\n\": 0.10000000000000001, \"d\": {\"e\": 0}}");
}
