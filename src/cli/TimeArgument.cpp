/*
 * Reads a date with an optional time from fixed positions and gives it in seconds, or nothing when
 * a digit, a separator or the length does not fit.
 */
#include "cli/TimeArgument.h"

#include "core/DateTime.h"

#include <cstddef>

std::optional<std::int64_t> ParseIsoTime(std::string_view text, bool endOfDay) {
    const auto number = [&](std::size_t at, std::size_t digits) -> std::optional<int> {
        if (text.size() < at + digits)
            return std::nullopt;
        int value = 0;
        for (std::size_t i = at; i < at + digits; ++i) {
            if (text[i] < '0' || text[i] > '9')
                return std::nullopt;
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    TDateTimeParts parts;
    const auto year = number(0, 4), month = number(5, 2), day = number(8, 2);
    // A day that could be read proves at least 10 characters, so text[4] and text[7] exist;
    // otherwise the condition is decided before they are reached.
    if (!year || !month || !day || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    parts.Year = *year;
    parts.Month = *month;
    parts.Day = *day;
    if (text.size() == 10) {
        if (endOfDay) {
            parts.Hour = 23;
            parts.Minute = 59;
            parts.Second = 59;
        }
        return EncodeSeconds(parts);
    }
    // The text is longer than 10 characters from here on, so text[10] exists; text[13] is reached
    // only once the minute has proved 16.
    const auto hour = number(11, 2), minute = number(14, 2);
    if ((text[10] != 'T' && text[10] != ' ') || !hour || !minute || text[13] != ':')
        return std::nullopt;
    parts.Hour = *hour;
    parts.Minute = *minute;
    if (text.size() == 19) {
        const auto second = number(17, 2);
        if (text[16] != ':' || !second)
            return std::nullopt;
        parts.Second = *second;
    } else if (text.size() != 16) {
        return std::nullopt;
    }
    return EncodeSeconds(parts);
}
