#include "analysis/LogSpan.h"
#include "core/DateTime.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

std::string CommonLine(int day, int hour) {
    return "10.0.0.1 - - [" + std::to_string(day) + "/May/2015:" + std::to_string(hour) +
           ":00:00 +0000] \"GET / HTTP/1.0\" 200 5\n";
}

std::int64_t At(int day, int hour) {
    return *EncodeSeconds({2015, 5, day, hour, 0, 0});
}

// The first time comes from the head, the last from the tail, also of a file longer than
// the tail looked at; a compressed log spans its first time alone; a log without a time
// spans nothing.
TEST(LogSpanTest, TheHeadGivesTheFirstTimeAndTheTailTheLast) {
    TTempDir dir;
    std::string large = CommonLine(17, 10);
    while (large.size() < (std::size_t{1} << 20))
        large += CommonLine(18, 11);
    large += CommonLine(20, 12) + "not a log line\n";
    const std::string w3c = "#Fields: date time c-ip cs-uri-stem sc-status sc-bytes\n"
                            "2015-05-17 08:00:00 10.0.0.1 / 200 5\n"
                            "2015-05-19 09:00:00 10.0.0.1 / 200 5\n";
    struct TCase {
        const char* Name;
        std::string Text;
        std::int64_t Shift;
        std::optional<std::pair<std::int64_t, std::int64_t>> Span;
    };
    const TCase cases[] = {
        {"two lines", CommonLine(17, 10) + CommonLine(19, 23), 0, {{At(17, 10), At(19, 23)}}},
        {"shifted", CommonLine(17, 10) + CommonLine(19, 23), 3600, {{At(17, 11), At(20, 0)}}},
        {"large", large, 0, {{At(17, 10), At(20, 12)}}},
        {"w3c", w3c, 0, {{At(17, 8), At(19, 9)}}},
        {"compressed",
         Gzip(CommonLine(17, 10) + CommonLine(19, 23)),
         0,
         {{At(17, 10), At(17, 10)}}},
        {"no time", "not a log line\n", 0, std::nullopt},
    };
    for (const TCase& c : cases) {
        const std::optional<TLogSpan> span = ReadLogSpan(dir.Write(c.Name, c.Text), c.Shift);
        ASSERT_EQ(span.has_value(), c.Span.has_value()) << c.Name;
        if (span) {
            EXPECT_EQ(span->First, c.Span->first) << c.Name;
            EXPECT_EQ(span->Last, c.Span->second) << c.Name;
        }
    }
    EXPECT_FALSE(ReadLogSpan((dir.Path() / "missing.log").string(), 0));
}

} // namespace
