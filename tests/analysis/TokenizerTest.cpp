#include "analysis/Tokenizer.h"

#include "analysis/DetailCollector.h"
#include "analysis/DetailTables.h"
#include "support/CaseName.h"
#include "support/ReferenceSplit.h"

#include <gtest/gtest.h>

#include <random>

namespace {

constexpr const char* CommonLine =
    R"(127.0.0.1 - frank [10/Oct/2000:13:55:36 -0700] "GET /apache_pb.gif HTTP/1.0" 200 2326)";
constexpr const char* CombinedLine =
    R"(127.0.0.1 - frank [10/Oct/2000:13:55:36 -0700] "GET /apache_pb.gif HTTP/1.0" 200 2326 )"
    R"L("http://www.example.com/start.html" "Mozilla/4.08 (Win98; I ;Nav)")L";

struct DetectCase {
    const char* Name;
    const char* Line;
    std::string_view Tag;
};

const DetectCase DetectCases[] = {
    {"Common", CommonLine, NcsaShortTag},
    {"Combined", CombinedLine, NcsaLongTag},
    // A trailing blank is the last character, which detection does not look at.
    {"TrailingBlankNotLookedAt", R"(h - - [d z] "GET / HTTP/1.0" 200 5 )", NcsaShortTag},
    // Seven separators: no tag.
    {"SevenSeparators", R"(h - - [d z] "GET / HTTP/1.0" 200 5 x)", ""},
    {"SoftwareComment", "#Software: Microsoft Internet Information Services 5.0", ""},
    {"FieldsCommentOfSevenBlanks",
     "#Fields: date time c-ip cs-method cs-uri-stem cs-uri-query sc-status", ""},
    // A "#Fields:" line names the fields of the lines after it and sets no tag, whatever its
    // number of blanks; another comment with six of them sets a tag by the rule of blanks.
    {"FieldsCommentOfSixBlanks", "#Fields: date time c-ip cs-method cs-uri-stem sc-status", ""},
    {"SoftwareCommentOfSixBlanks", "#Software: a b c d e f", NcsaShortTag},
    // Brackets inside quotes are characters of the text.
    {"BracketsInsideQuotes",
     R"L(h - - [d z] "GET / HTTP/1.0" 200 5 "-" "Mozilla/4.08 [en] (Win98; I ;Nav)")L",
     NcsaLongTag},
    // Only an unescaped quote ends a quoted text.
    {"EscapedQuoteInsideQuotes", R"(h - - [d z] "GET /\" HTTP/1.0" 200 5 "-" "a \"b c\"")",
     NcsaLongTag},
    // Outside quotes a backslash is an ordinary character.
    {"BackslashOutsideQuotes", R"(h\ - - [d z] "GET / HTTP/1.0" 200 5)", NcsaShortTag},
    // A quote inside brackets changes nothing; tabs are ordinary characters.
    {"QuoteInsideBracketsAndTab", "h\t- - - [d \"z] \"GET / HTTP/1.0\" 200 5", NcsaShortTag},
    {"SixBlanks", "a b c d e f g", NcsaShortTag},
    {"EightBlanks", "a  b c d e f g h", NcsaLongTag},
    {"OneWord", "x", ""},
    // More than 8 separators set a tag only with the combined shape where it belongs.
    {"NineBlanks", "a b c d e f g h i j", ""},
    {"CombinedThenAnUnquotedField",
     R"(h - - [10/Oct/2000:13:55:36 -0700] "GET / HTTP/1.0" 200 5 "-" "a" 0.012)", NcsaLongTag},
    {"CombinedWithTheStatusNotThreeDigits",
     R"(h - - [10/Oct/2000:13:55:36 -0700] "GET / HTTP/1.0" 20 5 "-" "a" "b")", ""},
    {"CombinedWithTheReferrerUnquoted",
     R"(h - - [10/Oct/2000:13:55:36 -0700] "GET / HTTP/1.0" 200 5 - "a" "b")", ""},
    {"VirtualHostNotAHostName",
     R"(a/b 10.0.0.1 - - [10/Oct/2000:13:55:36 -0700] "GET / HTTP/1.0" 200 5)", ""},
    {"VirtualHostWithALongPort",
     R"(a.example:123456 10.0.0.1 - - [10/Oct/2000:13:55:36 -0700] "GET / HTTP/1.0" 200 5)", ""},
    {"VirtualHostWithoutABracketedTime",
     R"(a.example 10.0.0.1 - - [10/Oct/2000] "GET / HTTP/1.0" 200 5)", ""},
};

void PrintTo(const DetectCase& c, std::ostream* out) {
    *out << c.Name;
}

class DetectLogFormatTest : public testing::TestWithParam<DetectCase> {};

TEST_P(DetectLogFormatTest, CountsSeparatorsOutsideGrouping) {
    EXPECT_EQ(DetectLogFormat(GetParam().Line).Tag, GetParam().Tag) << GetParam().Line;
}

INSTANTIATE_TEST_SUITE_P(Lines, DetectLogFormatTest, testing::ValuesIn(DetectCases), TCaseName());

TEST(ParseLogLineTest, KeepsFourFieldsOfACommonLine) {
    TLogLineStruct line;
    ASSERT_TRUE(ParseLogLine(CommonLine, NcsaShortTag, line));
    EXPECT_EQ(line.LogTime, "[10/Oct/2000:13:55:36-0700]");
    EXPECT_EQ(line.Request, R"("GET /apache_pb.gif HTTP/1.0")");
    EXPECT_EQ(line.Status, "200");
    EXPECT_EQ(line.Bytes, "2326");
}

TEST(ParseLogLineTest, RefusesWithoutTagAndLeavesTheRecordAlone) {
    TLogLineStruct line{"a", "b", "c", "d", "e"};
    EXPECT_FALSE(ParseLogLine(CommonLine, TLogFormat(), line));
    EXPECT_EQ(line.LogTime, "a");
    EXPECT_EQ(line.Bytes, "c");
}

struct FieldCase {
    const char* Name;
    const char* Line;
    const char* LogTime;
    const char* Request; // as written
    const char* Status;
    const char* Bytes;
};

const FieldCase FieldCases[] = {
    {"Combined", CombinedLine, "[10/Oct/2000:13:55:36-0700]", R"("GET /apache_pb.gif HTTP/1.0")",
     "200", "2326"},
    // A dash or a single digit as the line's last field arrives whole.
    {"DashAsLastField", R"(h - - [t] "r" 304 -)", "[t]", R"("r")", "304", "-"},
    {"DigitAsLastField", R"(h - - [t] "r" 200 7)", "[t]", R"("r")", "200", "7"},
    // A short line (a comment after the tag was set) has empty fields.
    {"ShortComment", "#Fields: date time", "", "", "", ""},
    // Two blanks in a row make an empty field.
    {"TwoBlanksMakeAnEmptyField", R"(h  - - [t] "r" 200 7)", "-", "[t]", "r", "200"},
    // An agent with brackets: fields 0 to 7 are unaffected.
    {"AgentWithBrackets",
     R"L(h - - [t] "GET / HTTP/1.1" 404 12 "-" "Mozilla/4.08 [en] (Win98; I ;Nav)")L", "[t]",
     R"("GET / HTTP/1.1")", "404", "12"},
    // More than 31 fields: the first ones come out as the rule gives them.
    {"MoreThan31Fields",
     "a b c [t] r s n 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 "
     "25 26 27 28 29 30 31 32 33",
     "[t]", "r", "s", "n"},
};

void PrintTo(const FieldCase& c, std::ostream* out) {
    *out << c.Name;
}

class ParseFieldsTest : public testing::TestWithParam<FieldCase> {};

TEST_P(ParseFieldsTest, SplitsByTheGroupingRule) {
    const FieldCase& c = GetParam();
    TLogLineStruct line{"old", "old", "old", "old", "old"};
    ASSERT_TRUE(ParseLogLine(c.Line, NcsaLongTag, line));
    EXPECT_EQ(line.LogTime, c.LogTime);
    EXPECT_EQ(line.Request, c.Request);
    EXPECT_EQ(line.Status, c.Status);
    EXPECT_EQ(line.Bytes, c.Bytes);
}

INSTANTIATE_TEST_SUITE_P(Lines, ParseFieldsTest, testing::ValuesIn(FieldCases), TCaseName());

// Lines as Apache and nginx write them today: quotes, backslashes and control bytes inside a
// quoted text escaped with a backslash, brackets in queries and agents.
struct RealWorldCase {
    const char* Name;
    const char* Line;
    std::string_view Tag;
    const char* Request;
    const char* Status;
    const char* Bytes;
    const char* Referrer;
    const char* Agent;
};

const RealWorldCase RealWorldCases[] = {
    {"TlsHandshakeOnPort80",
     R"(45.148.10.174 - - [02/Dec/2026:10:11:12 +0000] "\x16\x03\x01\x02\x00\x01\x00\x01\xFC\x03)"
     R"(\x03\x8F=\"\xE1\xB3" 400 157 "-" "-")",
     NcsaLongTag, R"("\x16\x03\x01\x02\x00\x01\x00\x01\xFC\x03\x03\x8F=\"\xE1\xB3")", "400", "157",
     "", ""},
    {"EscapedQuotesInRequestReferrerAndAgent",
     R"(h - - [t z] "GET /s?q=\"x y\" HTTP/1.1" 200 5 "http://a/?q=\"1\"" "Bot \"evil\" 1.0")",
     NcsaLongTag, R"("GET /s?q=\"x y\" HTTP/1.1")", "200", "5", R"(http://a/?q=\"1\")",
     R"(Bot \"evil\" 1.0)"},
    {"EscapedBackslashBeforeTheClosingQuote", R"(h - - [t z] "GET /dir\\" 200 5 "C:\\" "agent\\")",
     NcsaLongTag, R"("GET /dir\\")", "200", "5", R"(C:\\)", R"(agent\\)"},
    {"EscapedBytes", R"(h - - [t z] "GET /\xC3\xA9t\xC3\xA9 HTTP/1.1" 404 0 "-" "-")", NcsaLongTag,
     R"("GET /\xC3\xA9t\xC3\xA9 HTTP/1.1")", "404", "0", "", ""},
    {"BracketsInTheQuery", R"(h - - [t z] "GET /a?x[]=1&y[0]=2 HTTP/1.1" 200 5)", NcsaShortTag,
     R"("GET /a?x[]=1&y[0]=2 HTTP/1.1")", "200", "5", "", ""},
    {"AgentWithBrackets",
     R"L(h - - [t z] "GET / HTTP/1.0" 200 5 "-" "Mozilla/4.08 [en] (Win98; I ;Nav)")L", NcsaLongTag,
     R"("GET / HTTP/1.0")", "200", "5", "", "Mozilla/4.08 [en] (Win98; I ;Nav)"},
};

void PrintTo(const RealWorldCase& c, std::ostream* out) {
    *out << c.Name;
}

class RealWorldLineTest : public testing::TestWithParam<RealWorldCase> {};

TEST_P(RealWorldLineTest, IsDetectedAndSplitWithItsEscapesKept) {
    const RealWorldCase& c = GetParam();
    EXPECT_EQ(DetectLogFormat(c.Line).Tag, c.Tag);
    TLogLineStruct line;
    TLineDetails details;
    ASSERT_TRUE(ParseLogLine(c.Line, c.Tag, line, details));
    EXPECT_EQ(line.Request, c.Request);
    EXPECT_EQ(line.Status, c.Status);
    EXPECT_EQ(line.Bytes, c.Bytes);
    const TRefererAgent quoted = ReadRefererAgent(details.Rest);
    EXPECT_EQ(quoted.Referrer, c.Referrer);
    EXPECT_EQ(quoted.Agent, c.Agent);
}

INSTANTIATE_TEST_SUITE_P(Lines, RealWorldLineTest, testing::ValuesIn(RealWorldCases), TCaseName());

// Whether the line splits into the fields the rule, applied character by character, gives.
testing::AssertionResult SplitAsTheRule(const std::string& line) {
    TLogLineStruct fields;
    TLineDetails details;
    if (!ParseLogLine(line, NcsaLongTag, fields, details))
        return testing::AssertionFailure() << "refused";
    const TReferenceSplit expected = ReferenceSplit(line);
    const std::pair<std::string_view, std::string_view> pairs[] = {
        {details.Host, expected.Fields[0]},    {fields.LogTime, expected.Fields[3]},
        {fields.Request, expected.Written[4]}, {fields.Status, expected.Fields[5]},
        {fields.Bytes, expected.Fields[6]},    {details.Rest, expected.Rest}};
    for (const auto& [got, rule] : pairs)
        if (got != rule)
            return testing::AssertionFailure()
                   << "\"" << got << "\" where the rule gives \"" << rule << "\"";
    return testing::AssertionSuccess();
}

TEST(ParseLogLineTest, AgreesWithTheRuleCharacterByCharacterOnUsualAndDisturbedLines) {
    // Usual lines, then the same with blanks, quotes and brackets put in, taken out or
    // doubled at random places, so that lines near the usual shape are met too.
    const std::string usual[] = {
        R"(10.0.0.1 - - [10/Oct/2000:13:55:36 -0700] "GET /a.gif HTTP/1.0" 200 2326)",
        R"(h - frank [t z] "GET /x?y=1 HTTP/1.1" 404 - "http://r/" "Mozilla/5.0 (X11) [en]")",
        R"(::1 - - [01/Jan/2024:00:00:00 +0000] "POST /api HTTP/2" 206 12 "-" "curl/8" )",
        R"(h - - [t z] "\x16\x03=\"\\ [x] \\" 400 157 "a\"b" "c [d] \\")"};
    std::mt19937 random(15122026);
    static constexpr char disturbing[] = {' ', '"', '[', ']', '\\', 'x'};
    for (int round = 0; round < 20000; ++round) {
        std::string line = usual[random() % std::size(usual)];
        for (int change = static_cast<int>(random() % 4); change > 0; --change) {
            const std::size_t at = random() % line.size();
            if (random() % 2 == 0)
                line.insert(at, 1, disturbing[random() % std::size(disturbing)]);
            else
                line.erase(at, 1);
        }
        if (line.empty())
            continue;
        ASSERT_TRUE(SplitAsTheRule(line)) << line;
    }
}

// Fields whose dropped characters make them be put together, long enough that the pieces
// outgrow the room taken at first: the fields joined before stay right when it grows.
TEST(ParseLogLineTest, LongJoinedFieldsAgreeWithTheRule) {
    for (const std::size_t length : {100u, 4000u, 5000u, 70000u, 100u}) {
        std::string request = "GET /";
        while (request.size() < length)
            request += "a b \\\" c ";
        for (const std::string& line : {"h - frank [t z] \"" + request + "\" 404 - \"r\" \"a\"",
                                        "h - [" + request + "] [t z] \"" + request + "\" 200 5"})
            EXPECT_TRUE(SplitAsTheRule(line)) << length;
    }
}

// A line of each shape, under the format it sets (a W3C line under the "#Fields:" line
// before it), and what the counting gets from it.
struct ShapeCase {
    const char* Name;
    const char* Fields; // the "#Fields:" line before the line, or none
    const char* Line;
    std::string_view Tag;
    const char* Host;
    const char* VirtualHost;
    const char* LogTime;
    const char* Target; // the request's, as written
    const char* Status;
    const char* Bytes;
    const char* Referrer;
    const char* Agent;
    const char* Method;
    const char* Protocol;
};

constexpr const char* IisDefaultFields =
    "#Fields: date time s-ip cs-method cs-uri-stem cs-uri-query s-port cs-username c-ip "
    "cs(User-Agent) cs(Referer) sc-status sc-substatus sc-win32-status time-taken";

const ShapeCase ShapeCases[] = {
    {"NginxMain", nullptr,
     R"(10.0.0.1 - - [16/Dec/2026:10:00:00 +0000] "GET /a.html HTTP/1.1" 200 512 "http://r/" )"
     R"L("Mozilla/5.0 (X11; Linux)" "203.0.113.9, 10.0.0.7")L",
     NcsaLongTag, "10.0.0.1", "", "[16/Dec/2026:10:00:00+0000]", "/a.html", "200", "512",
     "http://r/", "Mozilla/5.0 (X11; Linux)", "GET", "HTTP/1.1"},
    {"CombinedWithARequestTime", nullptr,
     R"(10.0.0.1 - bob [16/Dec/2026:10:00:00 +0000] "GET /b.gif HTTP/1.1" 304 - "-" "curl/8" )"
     R"("0.012")",
     NcsaLongTag, "10.0.0.1", "", "[16/Dec/2026:10:00:00+0000]", "/b.gif", "304", "-", "", "curl/8",
     "GET", "HTTP/1.1"},
    {"VirtualHostWithPort", nullptr,
     R"(www.example.com:443 10.0.0.2 - - [16/Dec/2026:10:00:01 +0000] "GET /c.pdf HTTP/1.1" )"
     R"(206 100 "-" "curl/8")",
     VhostLongTag, "10.0.0.2", "www.example.com", "[16/Dec/2026:10:00:01+0000]", "/c.pdf", "206",
     "100", "", "curl/8", "GET", "HTTP/1.1"},
    // A port has up to five digits.
    {"VirtualHostWithAFiveDigitPort", nullptr,
     R"(shop.example:65535 10.0.0.2 - - [16/Dec/2026:10:00:01 +0000] "GET /c HTTP/1.1" 200 9)",
     VhostShortTag, "10.0.0.2", "shop.example", "[16/Dec/2026:10:00:01+0000]", "/c", "200", "9", "",
     "", "GET", "HTTP/1.1"},
    {"VirtualHostWithoutPortCommon", nullptr,
     R"(example.org 10.0.0.3 - - [16/Dec/2026:10:00:02 +0000] "GET /d HTTP/1.0" 404 7)",
     VhostShortTag, "10.0.0.3", "example.org", "[16/Dec/2026:10:00:02+0000]", "/d", "404", "7", "",
     "", "GET", "HTTP/1.0"},
    {"W3cIisDefaultFields", IisDefaultFields,
     "2026-12-16 10:00:03 10.0.0.80 GET /default.htm a=1 80 - 10.0.0.4 "
     "Mozilla/5.0+(Windows+NT+10.0) http://r.example/ 200 0 0 15",
     W3cTag, "10.0.0.4", "", "2026-12-16 10:00:03", "/default.htm?a=1", "200", "0",
     "http://r.example/", "Mozilla/5.0+(Windows+NT+10.0)", "GET", ""},
    {"W3cWithBytesAndQuotedAgent",
     "#Fields: date time c-ip cs-uri-stem cs-uri-query sc-status sc-bytes cs(User-Agent)",
     R"L(2026-12-16 10:00:04.250 10.0.0.5 /e.zip - 206 5000 "Mozilla/5.0 (X11)")L", W3cTag,
     "10.0.0.5", "", "2026-12-16 10:00:04.250", "/e.zip", "206", "5000", "", "Mozilla/5.0 (X11)",
     "", ""},
    // Field names are taken whatever their letter case.
    {"W3cFieldNamesInCapitals",
     "#Fields: DATE TIME C-IP CS-URI-STEM SC-STATUS SC-BYTES CS(USER-AGENT) CS(REFERER)",
     "2026-12-16 10:00:06 10.0.0.6 /f.html 404 12 Wget/1.21 http://r.example/", W3cTag, "10.0.0.6",
     "", "2026-12-16 10:00:06", "/f.html", "404", "12", "http://r.example/", "Wget/1.21", "", ""},
    // cs-method and cs-version give the request's method and protocol.
    {"W3cWithMethodAndVersion",
     "#Fields: date time c-ip cs-method cs-uri-stem cs-version sc-status sc-bytes",
     "2026-12-16 10:00:07 10.0.0.7 OPTIONS * HTTP/1.1 200 0", W3cTag, "10.0.0.7", "",
     "2026-12-16 10:00:07", "*", "200", "0", "", "", "OPTIONS", "HTTP/1.1"},
    // Fields the line does not reach are empty.
    {"W3cShortLine", "#Fields: date time c-ip sc-status sc-bytes", "2026-12-16 10:00:05", W3cTag,
     "", "", "2026-12-16 10:00:05", "", "", "", "", "", "", ""},
};

void PrintTo(const ShapeCase& c, std::ostream* out) {
    *out << c.Name;
}

class LogShapeTest : public testing::TestWithParam<ShapeCase> {};

TEST_P(LogShapeTest, SetsItsFormatAndIsReadByIt) {
    const ShapeCase& c = GetParam();
    TLogFormat format;
    if (c.Fields != nullptr) {
        EXPECT_FALSE(FollowLogFormat(c.Fields, format)) << "a \"#Fields:\" line is not counted";
    }
    EXPECT_TRUE(FollowLogFormat(c.Line, format));
    EXPECT_EQ(format.Tag, c.Tag);
    TSplitLine split;
    ASSERT_TRUE(SplitLogLine(c.Line, format, split));
    EXPECT_EQ(split.Host, c.Host);
    EXPECT_EQ(split.VirtualHost, c.VirtualHost);
    EXPECT_EQ(split.Fields.LogTime, c.LogTime);
    EXPECT_EQ(split.Fields.Target, c.Target);
    EXPECT_EQ(split.Fields.Status, c.Status);
    EXPECT_EQ(split.Fields.Bytes, c.Bytes);
    const TRefererAgent quoted = split.Rest.empty() ? split.Named : ReadRefererAgent(split.Rest);
    EXPECT_EQ(quoted.Referrer, c.Referrer);
    EXPECT_EQ(quoted.Agent, c.Agent);
    EXPECT_EQ(split.Method, c.Method);
    EXPECT_EQ(split.Protocol, c.Protocol);
}

INSTANTIATE_TEST_SUITE_P(Lines, LogShapeTest, testing::ValuesIn(ShapeCases), TCaseName());

// Under W3C, "#" lines are never counted and each "#Fields:" line names the fields of the
// lines after it; a set NCSA format reads every line by field number, "#" lines included.
TEST(LogShapeTest, FollowsTheFormatOverTheLinesOfAFile) {
    TLogFormat w3c;
    EXPECT_FALSE(FollowLogFormat("#Software: Microsoft Internet Information Services 10.0", w3c));
    EXPECT_TRUE(w3c.empty());
    EXPECT_FALSE(FollowLogFormat("#Fields: date time c-ip", w3c));
    EXPECT_FALSE(FollowLogFormat("#Date: 2026-12-16 00:00:00", w3c));
    EXPECT_TRUE(FollowLogFormat("2026-12-16 10:00:00 10.0.0.1", w3c));
    EXPECT_FALSE(FollowLogFormat("#Fields: c-ip date time", w3c));
    TSplitLine split;
    ASSERT_TRUE(SplitLogLine("10.0.0.9 2026-12-16 11:00:00", w3c, split));
    EXPECT_EQ(split.Host, "10.0.0.9");
    EXPECT_EQ(split.Fields.LogTime, "2026-12-16 11:00:00");
    EXPECT_EQ(w3c.Tag, W3cTag);

    TLogFormat ncsa;
    EXPECT_TRUE(FollowLogFormat(CommonLine, ncsa));
    EXPECT_TRUE(FollowLogFormat("#Fields: date time c-ip", ncsa));
    EXPECT_EQ(ncsa.Tag, NcsaShortTag);

    // After a "#Fields:" line, a line of 6 or 8 separators sets an NCSA format only with its
    // shape: a W3C line of seven fields is a W3C line.
    const char* const fields = "#Fields: date time c-ip cs-method cs-uri-stem sc-status sc-bytes";
    TLogFormat seven;
    EXPECT_FALSE(FollowLogFormat(fields, seven));
    EXPECT_TRUE(FollowLogFormat("2026-12-16 10:00:00 10.0.0.1 GET / 200 5", seven));
    EXPECT_EQ(seven.Tag, W3cTag);
    TLogFormat common;
    EXPECT_FALSE(FollowLogFormat(fields, common));
    EXPECT_TRUE(FollowLogFormat(CommonLine, common));
    EXPECT_EQ(common.Tag, NcsaShortTag);
}

} // namespace
