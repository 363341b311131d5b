/*
 * Converts between calendar parts, whole seconds and fractional days, and writes them as text. The
 * calendar arithmetic counts days from 1 January 1970, and EpochDays shifts them to and from the
 * 1899 base. Decoding first rounds a value to whole seconds and then works in integers, so a
 * binary fraction cannot lose a second. The locale's patterns are read once and shared by later
 * calls.
 */
#include "core/DateTime.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <langinfo.h>
#include <locale.h>

namespace {

constexpr std::int64_t SecondsPerDay = 86400;

bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month must already be 1 to 12, since it indexes the table.
int DaysInMonth(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

// Days from 1 January 1970 of a proleptic Gregorian date (Howard Hinnant's algorithm).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // January and February count as the end of the year before, which puts the leap day last in
    // its year.
    y -= m <= 2;
    // Floor division, so that years before 0 still leave a year of the era from 0 to 399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Day of the year from 1 March as 0: 30 December gives (153 * 9 + 2) / 5 + 29 = 304.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era of 400 years has 146097 days; 719468 is the distance from 1 March of year 0 to 1
    // January 1970.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// The inverse of DaysFromCivil, through the same eras and years that start in March.
void CivilFromDays(std::int64_t z, int& year, int& month, int& day) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days before dividing by 365; the last term keeps day 146096, the era's
    // final one, in year 399.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February return to the calendar year they belong to.
    year = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2));
}

// 30 December 1899 counted from 1 January 1970.
const std::int64_t EpochDays = DaysFromCivil(1899, 12, 30);

TLocaleFormats ReadLocaleFormats() {
    TLocaleFormats iso{"%Y-%m-%d", "%H:%M:%S"};
    locale_t loc = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
    // The environment may name a locale that is not installed; the ISO patterns serve then.
    if (loc == static_cast<locale_t>(0))
        return iso;
    const std::string name = nl_langinfo_l(_NL_LOCALE_NAME(LC_TIME), loc);
    TLocaleFormats result = iso;
    const bool ownFormats = !name.empty() && name != "C" && name != "POSIX" &&
                            name.rfind("C.", 0) != 0; // C.UTF-8 has the C formats
    if (ownFormats) {
        result.ShortDate = nl_langinfo_l(D_FMT, loc);
        result.LongTime = nl_langinfo_l(T_FMT, loc);
        // A two-digit year makes dates of different centuries look alike.
        for (std::size_t pos = 0; (pos = result.ShortDate.find("%y", pos)) != std::string::npos;)
            result.ShortDate.replace(pos, 2, "%Y");
        if (result.ShortDate.empty())
            result.ShortDate = iso.ShortDate;
        if (result.LongTime.empty())
            result.LongTime = iso.LongTime;
    }
    // The patterns were copied into strings above, because the pointers from nl_langinfo_l are not
    // to be used once the locale is freed.
    freelocale(loc);
    return result;
}

std::string Strftime(const std::string& pattern, const std::tm& tm) {
    char buffer[256];
    // strftime returns 0 when the result does not fit the buffer, which gives an empty text.
    const std::size_t n = std::strftime(buffer, sizeof buffer, pattern.c_str(), &tm);
    return std::string(buffer, n);
}

} // namespace

std::optional<std::int64_t> EncodeSeconds(const TDateTimeParts& p) {
    // The order matters: the month is checked before DaysInMonth uses it as an index.
    if (p.Year < 1 || p.Year > 9999 || p.Month < 1 || p.Month > 12 || p.Day < 1 ||
        p.Day > DaysInMonth(p.Year, p.Month) || p.Hour < 0 || p.Hour > 23 || p.Minute < 0 ||
        p.Minute > 59 || p.Second < 0 || p.Second > 59)
        return std::nullopt;
    // EpochDays is -25569, so 1 January 1900, day -25567, becomes 2.
    const std::int64_t days = DaysFromCivil(p.Year, p.Month, p.Day) - EpochDays;
    return days * SecondsPerDay + p.Hour * 3600 + p.Minute * 60 + p.Second;
}

TDateTime SecondsToDateTime(std::int64_t seconds) {
    return static_cast<double>(seconds) / static_cast<double>(SecondsPerDay);
}

std::int64_t DateTimeToSeconds(TDateTime value) {
    // Most seconds have no exact binary fraction of a day; rounding to the nearest, not cutting,
    // brings the same second back.
    return std::llround(value * static_cast<double>(SecondsPerDay));
}

TDateTimeParts DecodeDateTime(TDateTime value) {
    const std::int64_t seconds = DateTimeToSeconds(value);
    std::int64_t days = seconds / SecondsPerDay;
    std::int64_t rest = seconds % SecondsPerDay;
    // Division cuts toward zero, so a time before the epoch borrows a day: -0.25 is -21600
    // seconds, which becomes day -1 and 64800, or 29 December 1899 18:00.
    if (rest < 0) {
        rest += SecondsPerDay;
        --days;
    }
    TDateTimeParts parts;
    CivilFromDays(days + EpochDays, parts.Year, parts.Month, parts.Day);
    parts.Hour = static_cast<int>(rest / 3600);
    parts.Minute = static_cast<int>(rest / 60 % 60);
    parts.Second = static_cast<int>(rest % 60);
    return parts;
}

const TLocaleFormats& LocaleFormats() {
    // Initialised at the first call, once even with several threads; a later change of the
    // environment has no effect.
    static const TLocaleFormats formats = ReadLocaleFormats();
    return formats;
}

std::string FormatDuration(std::int64_t seconds) {
    const auto whole = static_cast<unsigned long long>(std::max<std::int64_t>(seconds, 0));
    char text[32];
    std::snprintf(text, sizeof text, "%llu:%02llu:%02llu", whole / 3600, whole / 60 % 60,
                  whole % 60);
    return text;
}

std::string FormatMilliseconds(std::int64_t microseconds) {
    const auto whole = static_cast<unsigned long long>(std::max<std::int64_t>(microseconds, 0));
    char text[32];
    std::snprintf(text, sizeof text, "%llu.%03llu ms", whole / 1000, whole % 1000);
    return text;
}

std::string FormatDateTime(TDateTime value) {
    const TDateTimeParts p = DecodeDateTime(value);
    std::tm tm{};
    tm.tm_year = p.Year - 1900;
    tm.tm_mon = p.Month - 1;
    tm.tm_mday = p.Day;
    tm.tm_hour = p.Hour;
    tm.tm_min = p.Minute;
    tm.tm_sec = p.Second;
    // Lets %a/%A in a locale's pattern name the right weekday.
    tm.tm_wday =
        static_cast<int>(((DateTimeToSeconds(value) / SecondsPerDay + EpochDays) % 7 + 11) % 7);
    std::string text = Strftime(LocaleFormats().ShortDate, tm);
    if (p.Hour != 0 || p.Minute != 0 || p.Second != 0)
        text += ' ' + Strftime(LocaleFormats().LongTime, tm);
    return text;
}

std::string IsoDate(TDateTime value) {
    const TDateTimeParts date = DecodeDateTime(value);
    char iso[16];
    std::snprintf(iso, sizeof iso, "%04d-%02d-%02d", date.Year, date.Month, date.Day);
    return iso;
}

TDateTime NowDateTime() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The clock may report second 60 for a leap second, which EncodeSeconds would refuse, so it is
    // held at 59.
    const TDateTimeParts parts{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                               local.tm_hour,        local.tm_min,     std::min(local.tm_sec, 59)};
    return SecondsToDateTime(EncodeSeconds(parts).value_or(0));
}
