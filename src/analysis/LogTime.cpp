#include "analysis/LogTime.h"

#include "core/DateTime.h"

#include <cstring>
#include <iterator>

namespace {

// Characters `from` to `from + count - 1` (1-based), as far as the text reaches.
std::string_view Copy(std::string_view text, std::size_t from, std::size_t count) {
    if (from > text.size())
        return {};
    return text.substr(from - 1, count);
}

std::string_view MonthNumber(std::string_view name) {
    static constexpr std::string_view names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov"};
    static constexpr std::string_view numbers[] = {"01", "02", "03", "04", "05", "06",
                                                   "07", "08", "09", "10", "11"};
    for (std::size_t i = 0; i < std::size(names); ++i)
        if (name == names[i])
            return numbers[i];
    return "12";
}

// Reads an unsigned decimal number at `pos`, at most `maxDigits` digits.
bool ReadNumber(std::string_view text, std::size_t& pos, int& value, std::size_t maxDigits) {
    const std::size_t start = pos;
    value = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        if (pos - start >= maxDigits)
            return false;
        value = value * 10 + (text[pos] - '0');
        ++pos;
    }
    return pos > start;
}

bool Expect(std::string_view text, std::size_t& pos, char c) {
    if (pos < text.size() && text[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

// month/day/year, then optionally blanks and hours:minutes[:seconds]; blanks may trail.
std::optional<std::int64_t> ParseDateTimeText(std::string_view text) {
    TDateTimeParts p;
    std::size_t pos = 0;
    if (!ReadNumber(text, pos, p.Month, 2) || !Expect(text, pos, '/') ||
        !ReadNumber(text, pos, p.Day, 2) || !Expect(text, pos, '/') ||
        !ReadNumber(text, pos, p.Year, 4))
        return std::nullopt;
    std::size_t afterDate = pos;
    while (pos < text.size() && text[pos] == ' ')
        ++pos;
    if (pos < text.size()) {
        if (pos == afterDate || !ReadNumber(text, pos, p.Hour, 2) || !Expect(text, pos, ':') ||
            !ReadNumber(text, pos, p.Minute, 2))
            return std::nullopt;
        if (Expect(text, pos, ':') && !ReadNumber(text, pos, p.Second, 2))
            return std::nullopt;
        while (pos < text.size() && text[pos] == ' ')
            ++pos;
        if (pos != text.size())
            return std::nullopt;
    }
    return EncodeSeconds(p);
}

// "2026-12-16 10:00:00": the date and time of a W3C line as SplitLogLine puts them together,
// year-month-day, a blank, hours:minutes with optional :seconds and a fraction, dropped.
std::optional<std::int64_t> ParseW3cTime(std::string_view text) {
    TDateTimeParts p;
    std::size_t pos = 0;
    if (!ReadNumber(text, pos, p.Year, 4) || !Expect(text, pos, '-') ||
        !ReadNumber(text, pos, p.Month, 2) || !Expect(text, pos, '-') ||
        !ReadNumber(text, pos, p.Day, 2) || !Expect(text, pos, ' ') ||
        !ReadNumber(text, pos, p.Hour, 2) || !Expect(text, pos, ':') ||
        !ReadNumber(text, pos, p.Minute, 2))
        return std::nullopt;
    if (Expect(text, pos, ':')) {
        if (!ReadNumber(text, pos, p.Second, 2))
            return std::nullopt;
        int fraction = 0;
        if (Expect(text, pos, '.') && !ReadNumber(text, pos, fraction, 9))
            return std::nullopt;
    }
    if (pos != text.size())
        return std::nullopt;
    return EncodeSeconds(p);
}

// Whether the time text holds a blank with no backslash before it: an NCSA time field never
// does (the split keeps a blank only escaped), the date and time of a W3C line do.
bool IsW3cTime(std::string_view text) {
    for (std::size_t at = text.find(' '); at != std::string_view::npos; at = text.find(' ', at + 1))
        if (at == 0 || text[at - 1] != '\\')
            return true;
    return false;
}

} // namespace

std::string LogTimeToText(std::string_view logTime) {
    std::string text;
    text.reserve(19);
    text += MonthNumber(Copy(logTime, 5, 3));
    text += '/';
    text += Copy(logTime, 2, 2);
    text += '/';
    text += Copy(logTime, 9, 4);
    text += ' ';
    text += Copy(logTime, 14, 8);
    return text;
}

std::optional<std::int64_t> ReadLogTime(std::string_view logTime) {
    // The usual shape, [DD/Mon/YYYY:HH:MM:SS, read in place; anything else goes the long
    // way through the text, which gives the same value.
    const auto digit = [&](std::size_t i) { return logTime[i] >= '0' && logTime[i] <= '9'; };
    const auto number = [&](std::size_t i, std::size_t count) {
        int value = 0;
        for (std::size_t k = i; k < i + count; ++k)
            value = value * 10 + (logTime[k] - '0');
        return value;
    };
    if (logTime.size() >= 21 && digit(13) && digit(14) && logTime[15] == ':' && digit(16) &&
        digit(17) && logTime[18] == ':' && digit(19) && digit(20)) {
        const int hour = number(13, 2);
        const int minute = number(16, 2);
        const int second = number(19, 2);
        const std::int64_t timeOfDay = hour * 3600 + minute * 60 + second;
        // The lines of a log come in time order, so most share the date of the line before:
        // its value is kept, per thread, with its text, whose digits were checked then.
        // The 11 bytes DD/Mon/YYYY are compared as two overlapping words, without a call.
        thread_local std::uint64_t lastDate[2] = {};
        thread_local std::optional<std::int64_t> lastDateSeconds;
        std::uint64_t date[2];
        std::memcpy(&date[0], logTime.data() + 1, sizeof date[0]);
        std::memcpy(&date[1], logTime.data() + 4, sizeof date[1]);
        if (hour < 24 && minute < 60 && second < 60) {
            if (lastDateSeconds && date[0] == lastDate[0] && date[1] == lastDate[1])
                return *lastDateSeconds + timeOfDay;
            if (digit(1) && digit(2) && digit(8) && digit(9) && digit(10) && digit(11)) {
                const std::string_view month = MonthNumber(logTime.substr(4, 3));
                const TDateTimeParts midnight{
                    number(8, 4), (month[0] - '0') * 10 + (month[1] - '0'), number(1, 2)};
                if (const auto seconds = EncodeSeconds(midnight)) {
                    std::memcpy(lastDate, date, sizeof lastDate);
                    lastDateSeconds = seconds;
                    return *seconds + timeOfDay;
                }
            }
        }
    }
    if (IsW3cTime(logTime))
        return ParseW3cTime(logTime);
    return ParseDateTimeText(LogTimeToText(logTime));
}

std::string LogTimeFault(std::string_view logTime) {
    return "'" + (IsW3cTime(logTime) ? std::string(logTime) : LogTimeToText(logTime)) +
           "' is not a valid date and time";
}
