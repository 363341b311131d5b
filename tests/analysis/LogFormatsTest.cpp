/*
 * Checks how the text of a log line becomes a record, from the request alone up to a whole file. A
 * format comes from a name or format string through LogFormatNamed, from the lines themselves
 * through FollowLogFormat, or from a vote over the first lines through FormatOfFirstLines.
 * ReadLineRecord then takes a line, that format and a TSplitLine to work in, and fills a
 * TLineRecord, which the tests compare as a whole. The format must therefore be settled before a
 * line is read under it.
 */
#include "analysis/formats/LogFormats.h"

#include "analysis/LogReader.h"
#include "analysis/LogTime.h"
#include "analysis/Tokenizer.h"
#include "analysis/formats/Request.h"
#include "support/CaseName.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>

namespace {

// A request as logged and the three parts expected of it; an empty string stands for a part the
// request does not have.
struct RequestCase {
    const char* Name;
    const char* Request;
    const char* Method;
    const char* Target;
    const char* Protocol;
};

// The first word is the method, the last one the protocol if it has the form of a name and
// version, and all between is the target with its inner blanks kept: "GET /a b.html  HTTP/1.0"
// gives "/a b.html". In "GET /a b/c" the last word has a slash but no version, so it stays in the
// target. A single word is a target, not a method.
const RequestCase RequestCases[] = {
    {"Usual", "GET /a.html?b=1 HTTP/1.1", "GET", "/a.html?b=1", "HTTP/1.1"},
    {"AbsoluteForm", "GET http://howto.example/login_form HTTP/1.1", "GET",
     "http://howto.example/login_form", "HTTP/1.1"},
    {"NoProtocol", "GET /example/anything", "GET", "/example/anything", ""},
    {"Rtsp", "OPTIONS / RTSP/1.0", "OPTIONS", "/", "RTSP/1.0"},
    {"Sip", "OPTIONS sip:nm SIP/2.0", "OPTIONS", "sip:nm", "SIP/2.0"},
    {"ShortVersion", "GET /x HTTP/2", "GET", "/x", "HTTP/2"},
    {"BlanksInTheTarget", "GET /a b.html  HTTP/1.0", "GET", "/a b.html", "HTTP/1.0"},
    {"OneWord", "-", "", "-", ""},
    {"OneWordAndAProtocol", "=HYPERLINK(1) HTTP/1.0", "", "=HYPERLINK(1)", "HTTP/1.0"},
    {"LastWordNoProtocol", "GET /a b/c", "GET", "/a b/c", ""},
    {"Empty", "", "", "", ""},
};

class ReadRequestTest : public testing::TestWithParam<RequestCase> {};

TEST_P(ReadRequestTest, SplitsMethodTargetAndProtocol) {
    const RequestCase& c = GetParam();
    const TRequest request = ReadRequest(c.Request);
    EXPECT_EQ(request.Method, c.Method);
    EXPECT_EQ(request.Target, c.Target);
    EXPECT_EQ(request.Protocol, c.Protocol);
}

// The last argument supplies the tests' names, which GoogleTest needs to be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Requests, ReadRequestTest, testing::ValuesIn(RequestCases), TCaseName());

// Each format's samples are in its shape, set its format when a file begins with them, and
// are read under it into the records they stand with.
TEST(LogFormatsTest, EveryFormatReadsItsSamples) {
    for (const TFormatUnit* unit : FormatUnits()) {
        SCOPED_TRACE(std::string(unit->Name));
        ASSERT_FALSE(unit->Samples.empty());
        EXPECT_EQ(FormatUnitNamed(unit->Name), unit);
        // Only the tag is compared, not the unit, because a tag need not belong to one name:
        // combined and nginx both lead to NCSA_LONG.
        EXPECT_EQ(FormatUnitOfTag(unit->Tag)->Tag, unit->Tag);
        // Kept across the unit's samples, so that what a header line sets is still there for the
        // lines after it.
        TLogFormat format;
        int counted = 0;
        for (const TFormatSample& sample : unit->Samples) {
            if (!sample.Line.starts_with("#")) {
                // A W3C line is excused because its columns are named by the #Fields line before
                // it, so its shape cannot be judged from the line alone.
                EXPECT_TRUE(unit->Tag == W3cTag || unit->Reads(sample.Line)) << sample.Line;
            }
            // A sample that gives no format to read it under, as a header may, has no record to
            // compare.
            if (!FollowLogFormat(sample.Line, format))
                continue;
            ++counted;
            EXPECT_EQ(format.Tag, unit->Tag);
            format.Name = unit->Name;
            TSplitLine split;
            TLineRecord record;
            ASSERT_TRUE(ReadLineRecord(sample.Line, format, split, record));
            EXPECT_EQ(record, sample.Record) << sample.Line;
        }
        // Without this a unit whose samples were all skipped above would pass with nothing
        // compared.
        EXPECT_GT(counted, 0);
    }
}

// A format string's fields go into the record as the server writes them; the response time
// by the unit of its directive or variable.
TEST(LogFormatsTest, AFormatStringFillsTheRecord) {
    // The records name only the fields a line fills; the others keep their defaults and are
    // compared too, so a value put into the wrong field fails the case. A "-" for the user or
    // referrer is expected to leave the default.
    struct TCase {
        const char* Format;
        const char* Line;
        TLineRecord Record;
    };
    // The same span is written in different units: %D 1500 is 1500 microseconds, %T 2 is two
    // seconds, %{ms}T 37 is 37 milliseconds, and $request_time 0.0125 is a fraction of a second,
    // 12500 microseconds. The rows without a size field expect Bytes to be 0, while the one whose
    // %b reads "-" expects the default. The upstream row is still read as a line; only its
    // response time stays unset.
    const TCase cases[] = {
        {R"(%v:%p %h %l %u %t "%r" %>s %O %D "%{X-Forwarded-For}i")",
         R"(shop.example:8443 10.0.0.9 ident u1 [16/Dec/2026:10:00:00 +0000] "GET /x HTTP/1.1" )"
         R"(200 12 1500 "203.0.113.9")",
         {.Client = "10.0.0.9",
          .Identity = "ident",
          .User = "u1",
          .Time = 4006576800,
          .Method = "GET",
          .Target = "/x",
          .Protocol = "HTTP/1.1",
          .Status = 200,
          .Bytes = 12,
          .VirtualHost = "shop.example",
          .Port = 8443,
          .ResponseTime = std::chrono::microseconds(1500),
          .ForwardedFor = "203.0.113.9"}},
        {"%h %t \"%r\" %s %b %T",
         R"(h [16/Dec/2026:10:00:00 +0000] "GET / HTTP/1.0" 304 - 2)",
         {.Client = "h",
          .Time = 4006576800,
          .Method = "GET",
          .Target = "/",
          .Protocol = "HTTP/1.0",
          .Status = 304,
          .ResponseTime = std::chrono::seconds(2)}},
        {"%h %t %{ms}T",
         "h [16/Dec/2026:10:00:00 +0000] 37",
         {.Client = "h",
          .Time = 4006576800,
          .Bytes = 0,
          .ResponseTime = std::chrono::milliseconds(37)}},
        {R"($remote_addr - $remote_user [$time_local] "$request" $status $body_bytes_sent )"
         R"("$http_referer" "$http_user_agent" $host $server_port $request_time )"
         R"("$http_x_forwarded_for")",
         R"(10.0.0.1 - - [16/Dec/2026:10:00:00 +0000] "POST /api HTTP/2.0" 201 7 "-" "curl/8" )"
         R"(api.example 443 0.0125 "-")",
         {.Client = "10.0.0.1",
          .Time = 4006576800,
          .Method = "POST",
          .Target = "/api",
          .Protocol = "HTTP/2.0",
          .Status = 201,
          .Bytes = 7,
          .Agent = "curl/8",
          .VirtualHost = "api.example",
          .Port = 443,
          .ResponseTime = std::chrono::microseconds(12500)}},
        // upstream_response_time of two upstreams is no one span.
        {"$remote_addr [$time_local] $upstream_response_time",
         "10.0.0.1 [16/Dec/2026:10:00:00 +0000] 0.01, 0.02",
         {.Client = "10.0.0.1", .Time = 4006576800, .Bytes = 0}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Format);
        const std::variant<TLogFormat, std::string> format = LogFormatNamed(c.Format);
        // LogFormatNamed returns either a format or a fault's text, and std::get below would throw
        // on the wrong one.
        ASSERT_TRUE(std::holds_alternative<TLogFormat>(format));
        TSplitLine split;
        TLineRecord record;
        ASSERT_TRUE(ReadLineRecord(c.Line, std::get<TLogFormat>(format), split, record));
        EXPECT_EQ(record, c.Record);
    }
}

constexpr const char* CombinedLine =
    R"(10.0.0.1 - - [16/Dec/2026:10:00:00 +0000] "GET /a.html HTTP/1.1" 200 5 "-" "curl/8")";
// nginx writes the user of "Authorization: Basic" as it came, blanks and all: the line has
// the shape of a virtual-host line.
constexpr const char* BlankUserLine =
    R"(10.0.0.2 - x y [16/Dec/2026:10:00:01 +0000] "GET /b.html HTTP/1.1" 200 5 "-" "curl/8")";

TEST(LogFormatsTest, TheFormatOfTheFirstLinesIsTheOneThatReadsMostOfThem) {
    const std::string combined = std::string(CombinedLine) + "\n";
    const std::string hostile = std::string(BlankUserLine) + "\n";
    EXPECT_EQ(FormatOfFirstLines(hostile + combined + combined), &CombinedFormat);
    EXPECT_EQ(FormatOfFirstLines(hostile), &VhostCombinedFormat);
    // As many lines each: the first line's format.
    EXPECT_EQ(FormatOfFirstLines(hostile + combined), &VhostCombinedFormat);
    // A #Version line has no vote, whereas #Fields gives no format at all, even with a combined
    // line after it.
    EXPECT_EQ(FormatOfFirstLines("#Version: 1.0\n" + combined), &CombinedFormat);
    EXPECT_EQ(FormatOfFirstLines("#Fields: date time c-ip\n" + combined), nullptr);
    EXPECT_EQ(FormatOfFirstLines("nothing of a log\n"), nullptr);
}

// A hostile first line sets no format of its own: the file is read as combined, and that line
// is left out as the combined format reads it.
TEST(LogFormatsTest, AFirstLineOfAnotherShapeDoesNotSwitchTheFile) {
    // Five combined lines outvote the one before them. All six are accounted for: five counted,
    // one left out.
    std::string log = std::string(BlankUserLine) + "\n";
    for (int i = 0; i < 5; ++i)
        log += std::string(CombinedLine) + "\n";
    TTempDir dir;
    TAnalysisStruct info;
    const TFileAnalysis result = AnalyseLogFile(info, dir.Write("access.log", log));
    EXPECT_EQ(result.LogFormat, NcsaLongTag);
    EXPECT_EQ(result.CountedLines, 5u);
    EXPECT_EQ(result.LeftOut.Count, 1u);
}

// A name, a format string of either server, or the fault naming the part that cannot be read.
TEST(LogFormatsTest, AFormatIsANameOrAStringThatCompiles) {
    // Names are matched without regard to case, and "auto" leaves the tag empty, as no format is
    // chosen yet. A format string is its own tag, character for character, with the escaped quotes
    // of a server's configuration kept.
    const std::pair<const char*, const char*> named[] = {
        {"auto", ""},
        {"common", "NCSA_SHORT"},
        {"Combined", "NCSA_LONG"},
        {"vhost_combined", "VHOST_LONG"},
        {"nginx", "NCSA_LONG"},
        {"w3c", "W3C_EXTENDED"},
        {R"(%h %l %u %t \"%r\" %>s %b)", R"(%h %l %u %t \"%r\" %>s %b)"},
        {"$remote_addr - $remote_user [$time_local] \"$request\" $status $body_bytes_sent",
         "$remote_addr - $remote_user [$time_local] \"$request\" $status $body_bytes_sent"},
    };
    for (const auto& [text, tag] : named) {
        const auto format = LogFormatNamed(text);
        ASSERT_TRUE(std::holds_alternative<TLogFormat>(format)) << text;
        EXPECT_EQ(std::get<TLogFormat>(format).Tag, tag) << text;
        // The tag alone must be enough to build the format again, be it a fixed tag or a whole
        // format string.
        EXPECT_EQ(LogFormatOfTag(tag).Tag, tag) << "a state keeps the tag: " << text;
    }
    // The message quotes the part at fault, and an unclosed brace takes the rest of the string
    // with it. "%h%t" is refused because nothing in a line would show where the first field ends.
    // "%h %u" is readable part by part but fails as a whole for want of a time. "combind" has
    // neither % nor $, and so is answered with the list of names.
    const std::pair<const char*, const char*> faults[] = {
        {"%h %Z %t", "cannot read '%Z' of the log format"},
        {"%h %{%d/%b}t", "cannot read '%{%d/%b}t' of the log format"},
        {"%h %{Referer", "cannot read '%{Referer' of the log format"},
        {"%h%t", "cannot read '%t' of the log format: it follows another field with nothing "
                 "between them"},
        {"$remote_addr $time_iso8601", "cannot read '$time_iso8601' of the log format"},
        {"${host [$time_local]", "cannot read '${host [$time_local]' of the log format"},
        {"%h %u", "the log format has no time of a line (%t or $time_local)"},
        {"combind", "'combind' is no format's name (auto, common, combined, vhost_common, "
                    "vhost_combined, nginx, w3c) nor a format string"},
    };
    for (const auto& [text, fault] : faults) {
        const auto format = LogFormatNamed(text);
        ASSERT_TRUE(std::holds_alternative<std::string>(format)) << text;
        EXPECT_EQ(std::get<std::string>(format), fault);
    }
}

} // namespace
