// The days of the week and the months, worked out from the days of the tables.

#include "analysis/Calendar.h"
#include "analysis/DetailTables.h"
#include "analysis/DetailsJson.h"
#include "analysis/LogReader.h"
#include "core/DateTime.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// EncodeSeconds counts from 30 December 1899, so the quotient is a day number on the same scale as
// the keys handed to WeekdayOf. The time is midnight, so the division leaves no remainder. The
// result is dereferenced unchecked, so pass real dates only.
std::int64_t DayOf(int year, int month, int day) {
    return *EncodeSeconds({year, month, day, 0, 0, 0}) / 86400;
}

TEST(CalendarTest, EachDayHasItsDayOfTheWeek) {
    // Days before day 0 are here because a plain remainder by 7 is negative for them: -1 must give
    // Friday and -7 Saturday again. For 1970-01-01 the day is 25569, which leaves 5 when divided
    // by 7, and five days past Saturday is Thursday.
    const std::vector<std::pair<std::int64_t, std::string_view>> cases = {
        {0, "Saturday"}, // 30 December 1899
        {1, "Sunday"},
        {2, "Monday"},
        {-1, "Friday"},
        {-7, "Saturday"},
        {DayOf(1970, 1, 1), "Thursday"},
        {DayOf(2024, 1, 1), "Monday"},
        {DayOf(2024, 2, 29), "Thursday"},
        {DayOf(2000, 10, 10), "Tuesday"},
    };
    for (const auto& [day, name] : cases)
        EXPECT_EQ(WeekdayNames[static_cast<std::size_t>(WeekdayOf(day))], name) << day;
}

// Counts worked out by hand: a visit counts on the day it began; a day of the week or a month
// without hits has none.
TEST(CalendarTest, TheDaysOfTheWeekAndTheMonthsSumTheirDays) {
    TTempDir folder;
    // Host a returns after 15 minutes, across midnight, month and year. That second line adds a
    // hit and 200 bytes to Monday and January, but its visit stays with Sunday and December.
    const std::string log = folder.Write(
        "access.log",
        "a - - [31/Dec/2023:23:50:00 +0000] \"GET /a.html HTTP/1.1\" 200 100\n" // Sunday
        "a - - [01/Jan/2024:00:05:00 +0000] \"GET /b.png HTTP/1.1\" 200 200\n"  // its visit
        "b - - [01/Jan/2024:10:10:00 +0000] \"GET /c.html HTTP/1.1\" 200 300\n" // Monday
        "a - - [08/Jan/2024:09:00:00 +0000] \"GET /a.html HTTP/1.1\" 200 400\n" // Monday
        "c - - [29/Feb/2024:12:00:00 +0000] \"GET /x.png HTTP/1.1\" 200 500\n"  // Thursday
    );
    TAnalysisStruct info;
    // The gap of 15 minutes has to stay below this timeout; with a shorter one Monday and January
    // would show 3 visits instead of 2.
    info.SessionMinutes = 30;
    TDetailTables tables;
    ASSERT_FALSE(AnalyseLogFile(info, log, &tables).Error);
    std::string json;
    AppendDetailsJson(json, tables);
    // Monday sums 1 and 8 January: 200 + 300 + 400 = 900 bytes, with b.png no page view. Weekdays
    // without hits are written as zeros, whereas the months listed are just those with hits.
    const std::string expected =
        R"("weekdays": [)"
        R"({"weekday": "Monday", "hits": 3, "pageViews": 2, "bytes": 900, "visits": 2}, )"
        R"({"weekday": "Tuesday", "hits": 0, "pageViews": 0, "bytes": 0, "visits": 0}, )"
        R"({"weekday": "Wednesday", "hits": 0, "pageViews": 0, "bytes": 0, "visits": 0}, )"
        R"({"weekday": "Thursday", "hits": 1, "pageViews": 0, "bytes": 500, "visits": 1}, )"
        R"({"weekday": "Friday", "hits": 0, "pageViews": 0, "bytes": 0, "visits": 0}, )"
        R"({"weekday": "Saturday", "hits": 0, "pageViews": 0, "bytes": 0, "visits": 0}, )"
        R"({"weekday": "Sunday", "hits": 1, "pageViews": 1, "bytes": 100, "visits": 1}], )"
        R"("months": [)"
        R"({"month": "2023-12", "hits": 1, "pageViews": 1, "bytes": 100, "visits": 1}, )"
        R"({"month": "2024-01", "hits": 3, "pageViews": 2, "bytes": 900, "visits": 2}, )"
        R"({"month": "2024-02", "hits": 1, "pageViews": 0, "bytes": 500, "visits": 1}], )";
    EXPECT_NE(json.find(expected), std::string::npos) << json;
}

} // namespace
