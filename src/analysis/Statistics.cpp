#include "analysis/Statistics.h"

#include "core/DateTime.h"
#include "core/Errors.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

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

[[noreturn]] void ThrowInvalidInteger(std::string_view text) {
    throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
}

std::int32_t RoundedAverage(std::int64_t total, std::int64_t divisor) {
    return static_cast<std::int32_t>(
        RoundHalfEven(static_cast<double>(total) / static_cast<double>(divisor)));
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

std::int64_t LogTimeToSeconds(std::string_view logTime) {
    // The usual shape, [DD/Mon/YYYY:HH:MM:SS, read in place; anything else goes the long
    // way through the text, which gives the same value and the message.
    const auto digit = [&](std::size_t i) { return logTime[i] >= '0' && logTime[i] <= '9'; };
    const auto number = [&](std::size_t i, std::size_t count) {
        int value = 0;
        for (std::size_t k = i; k < i + count; ++k)
            value = value * 10 + (logTime[k] - '0');
        return value;
    };
    if (logTime.size() >= 21 && digit(1) && digit(2) && digit(8) && digit(9) && digit(10) &&
        digit(11) && digit(13) && digit(14) && logTime[15] == ':' && digit(16) && digit(17) &&
        logTime[18] == ':' && digit(19) && digit(20)) {
        const int hour = number(13, 2);
        const int minute = number(16, 2);
        const int second = number(19, 2);
        const std::int64_t timeOfDay = hour * 3600 + minute * 60 + second;
        // The lines of a log come in time order, so most share the date of the line before:
        // its value is kept, per thread, with its text.
        thread_local char lastDate[11] = {};
        thread_local std::optional<std::int64_t> lastDateSeconds;
        const std::string_view date = logTime.substr(1, sizeof lastDate);
        if (hour < 24 && minute < 60 && second < 60) {
            if (lastDateSeconds && date == std::string_view(lastDate, sizeof lastDate))
                return *lastDateSeconds + timeOfDay;
            const std::string_view month = MonthNumber(logTime.substr(4, 3));
            const TDateTimeParts midnight{number(8, 4), (month[0] - '0') * 10 + (month[1] - '0'),
                                          number(1, 2)};
            if (const auto seconds = EncodeSeconds(midnight)) {
                std::memcpy(lastDate, date.data(), sizeof lastDate);
                lastDateSeconds = seconds;
                return *seconds + timeOfDay;
            }
        }
    }
    const std::string text = LogTimeToText(logTime);
    if (const auto seconds = ParseDateTimeText(text))
        return *seconds;
    throw EConvertError("'" + text + "' is not a valid date and time");
}

TDateTime LogTimeToDateTime(std::string_view logTime) {
    return SecondsToDateTime(LogTimeToSeconds(logTime));
}

std::string_view RequestExtension(std::string_view request) {
    const std::string_view s =
        request.size() > 8 ? request.substr(0, request.size() - 8) : std::string_view{};
    if (!s.empty() && s.back() == '/')
        return "htm";
    const std::size_t query = s.find('?');
    const std::string_view head = query == std::string_view::npos ? s : s.substr(0, query);
    const std::size_t dot = head.rfind('.');
    return dot == std::string_view::npos ? head : head.substr(dot + 1);
}

namespace {

TFileKind LookUpExtension(std::string_view extension) {
    if (PageExtensions.find(extension) != std::string_view::npos)
        return TFileKind::Page;
    if (DownloadExtensions.find(extension) != std::string_view::npos)
        return TFileKind::Download;
    if (ImageExtensions.find(extension) != std::string_view::npos)
        return TFileKind::Image;
    return TFileKind::Other;
}

} // namespace

TFileKind ClassifyExtension(std::string_view extension) {
    if (extension.empty())
        return TFileKind::Other;
    if (extension.size() > 8)
        return LookUpExtension(extension);
    // A log holds few extensions, over and over: the kinds of the ones seen last are kept,
    // per thread, by their bytes and length.
    struct TKnown {
        std::uint64_t Bytes = 0;
        std::size_t Size = 0; // 0: no entry
        TFileKind Kind = TFileKind::Other;
    };
    thread_local TKnown known[16];
    std::uint64_t bytes = 0;
    for (std::size_t i = 0; i < extension.size(); ++i)
        bytes |= std::uint64_t{static_cast<unsigned char>(extension[i])} << (8 * i);
    TKnown& entry = known[((bytes ^ extension.size()) * 0x9E3779B97F4A7C15ULL) >> 60];
    if (entry.Size != extension.size() || entry.Bytes != bytes)
        entry = {bytes, extension.size(), LookUpExtension(extension)};
    return entry.Kind;
}

std::int32_t BytesFieldValue(std::string_view text) {
    std::string_view digits = text;
    bool negative = false;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty())
        ThrowInvalidInteger(text);
    std::int64_t value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            ThrowInvalidInteger(text);
        value = value * 10 + (c - '0');
        if (value > 2147483648LL)
            ThrowInvalidInteger(text);
    }
    if (negative)
        value = -value;
    if (value > 2147483647LL)
        ThrowInvalidInteger(text);
    return static_cast<std::int32_t>(value);
}

std::int64_t RoundHalfEven(double value) {
    const double rounded = std::round(value);
    // std::round takes halves away from zero; pull them back to the even neighbour.
    if (std::fabs(value - std::trunc(value)) == 0.5 && std::fmod(rounded, 2.0) != 0.0)
        return static_cast<std::int64_t>(rounded - std::copysign(1.0, value));
    return static_cast<std::int64_t>(rounded);
}

std::int64_t CountHit(TAnalysisStruct& info, const TLogLineStruct& line) {
    const std::int64_t seconds = LogTimeToSeconds(line.LogTime);
    const TDateTime time = SecondsToDateTime(seconds);
    if (info.FirstTime == 0.0)
        info.FirstTime = time;
    if (time > info.LastTime)
        info.LastTime = time;
    ++info.TotalHits;
    return seconds;
}

TCountedTransfer CountTransfer(TAnalysisStruct& info, const TLogLineStruct& line) {
    TCountedTransfer transfer;
    if (std::string_view(line.Bytes) == "-") {
        ++info.CachedHits;
    } else {
        transfer.Bytes = BytesFieldValue(line.Bytes);
        info.TotalBytes += transfer.Bytes;
    }

    transfer.Kind = ClassifyExtension(RequestExtension(line.Request));
    switch (transfer.Kind) {
    case TFileKind::Page:
        ++info.TotalPageViews;
        break;
    case TFileKind::Download:
        ++info.TotalDownloads;
        break;
    case TFileKind::Image:
        ++info.TotalImages;
        break;
    case TFileKind::Other:
        break;
    }

    const std::string_view status = line.Status;
    if (status == "206")
        ++info.IncompleteDownloads;
    else if (status == "404")
        ++info.FailedRequests;
    return transfer;
}

void CountLogLine(TAnalysisStruct& info, const TLogLineStruct& line) {
    CountHit(info, line);
    CountTransfer(info, line);
}

void CountLogLine() {
    CountLogLine(AnalysisInfo, LogLine);
}

void ComputeSummary(TAnalysisStruct& info) {
    // Whole days and hours from the span in whole seconds: a double-precision span of
    // exactly 23 hours can fall a hair short and lose an hour.
    const std::int64_t span =
        std::llabs(DateTimeToSeconds(info.LastTime) - DateTimeToSeconds(info.FirstTime));
    info.TotalDays = static_cast<std::int32_t>(span / 86400 + 1);
    info.ReportDate = FormatDateTime(NowDateTime());
    info.AvgHitsPerDay = RoundedAverage(info.TotalHits, info.TotalDays);
    info.TotalHours = static_cast<std::int32_t>(span / 3600 + 1);
    info.AvgHitsPerHour = RoundedAverage(info.TotalHits, info.TotalHours);
    info.AvgPageViewsPerDay = RoundedAverage(info.TotalPageViews, info.TotalDays);
    info.AvgDownloadsPerDay = RoundedAverage(info.TotalDownloads, info.TotalDays);
    info.AvgImagesPerDay = RoundedAverage(info.TotalImages, info.TotalDays);
    info.AvgBytesPerDay =
        RoundHalfEven(static_cast<double>(info.TotalBytes) / static_cast<double>(info.TotalDays));
    // With no counted line there is no traffic per hit to speak of: 0, not a division by zero.
    info.AvgBytesPerHit = info.TotalHits == 0 ? 0
                                              : RoundHalfEven(static_cast<double>(info.TotalBytes) /
                                                              static_cast<double>(info.TotalHits));
}

void ComputeSummary() {
    ComputeSummary(AnalysisInfo);
}
