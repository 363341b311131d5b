#pragma once
// Date-time values (days since 30 December 1899) and their text in the user's locale.
// Every date and time the program shows goes through FormatDateTime, so the report
// pages and the report date agree.

#include "core/Unit_Util.h"

#include <cstdint>
#include <optional>
#include <string>

struct TDateTimeParts {
    int Year = 0;
    int Month = 0;
    int Day = 0;
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
};

// Whole seconds since 30 December 1899 00:00 of a valid calendar date and time of day,
// or nothing when a part is out of range (month 13, 31 February, hour 24, minute 60).
std::optional<std::int64_t> EncodeSeconds(const TDateTimeParts& parts);

TDateTime SecondsToDateTime(std::int64_t seconds);
// The inverse of SecondsToDateTime, exact for every value it produced.
std::int64_t DateTimeToSeconds(TDateTime value);

TDateTimeParts DecodeDateTime(TDateTime value);

// The short date and long time formats of the user's locale ("" selects the environment's
// locale); ISO 8601 where the locale has none of its own (C or POSIX). Never a two-digit year.
struct TLocaleFormats {
    std::string ShortDate; // strftime pattern
    std::string LongTime;  // strftime pattern
};
const TLocaleFormats& LocaleFormats();

// Date, a blank and time; the date alone when the time is exactly 00:00:00.
std::string FormatDateTime(TDateTime value);

// The date alone as YYYY-MM-DD, whatever the locale.
std::string IsoDate(TDateTime value);

// A length of time as H:MM:SS, the hours not limited to 24: 3725 gives "1:02:05"; none
// below 0.
std::string FormatDuration(std::int64_t seconds);
// Microseconds as milliseconds with three decimals: 1500 gives "1.500 ms"; none below 0.
std::string FormatMilliseconds(std::int64_t microseconds);

TDateTime NowDateTime();
