#include "analysis/Statistics.h"

#include "core/Counts.h"
#include "core/DateTime.h"
#include "core/Errors.h"
#include "core/Figures.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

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

[[noreturn]] void ThrowInvalidInteger(std::string_view text) {
    throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
}

// `total` over `divisor` (1 or more), halves to the even neighbour. Over 1 it is the total
// itself, which a double may not hold; any other quotient is no more than half the range.
std::int64_t RoundedAverage(std::int64_t total, std::int64_t divisor) {
    return divisor == 1 ? total
                        : RoundHalfEven(static_cast<double>(total) / static_cast<double>(divisor));
}

// An optional sign and decimal digits within [low, high]; throws EConvertError.
std::int64_t DecimalValue(std::string_view text, std::int64_t low, std::int64_t high) {
    std::string_view digits = text;
    bool negative = false;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty())
        ThrowInvalidInteger(text);
    // The magnitude, up to that of the least 64-bit value.
    constexpr std::uint64_t most = std::uint64_t{1} << 63;
    std::uint64_t magnitude = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            ThrowInvalidInteger(text);
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (magnitude > (most - digit) / 10)
            ThrowInvalidInteger(text);
        magnitude = magnitude * 10 + digit;
    }
    // Unsigned, 0 - x is the magnitude of a negative x and the negative of a magnitude x.
    if (magnitude >
        (negative ? 0 - static_cast<std::uint64_t>(low) : static_cast<std::uint64_t>(high)))
        ThrowInvalidInteger(text);
    return static_cast<std::int64_t>(negative ? 0 - magnitude : magnitude);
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
    if (IsW3cTime(logTime)) {
        if (const auto seconds = ParseW3cTime(logTime))
            return *seconds;
        throw EConvertError("'" + std::string(logTime) + "' is not a valid date and time");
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

// The characters that occur in the extension lists.
constexpr std::array<bool, 256> ListedCharacters = [] {
    std::array<bool, 256> listed{};
    for (const std::string_view list : {PageExtensions, DownloadExtensions, ImageExtensions})
        for (const char c : list)
            listed[static_cast<unsigned char>(c)] = true;
    return listed;
}();

TFileKind LookUpExtension(std::string_view extension) {
    // No list holds a text with a character that none of them has, such as the upper-case
    // method before a path without a dot: that ends the search early.
    for (const char c : extension)
        if (!ListedCharacters[static_cast<unsigned char>(c)])
            return TFileKind::Other;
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
    // per thread, by their bytes and length, two to a set, the one met last first.
    struct TKnown {
        std::uint64_t Bytes = 0;
        std::size_t Size = 0; // 0: no entry
        TFileKind Kind = TFileKind::Other;
    };
    constexpr unsigned setBits = 5;
    thread_local std::array<std::array<TKnown, 2>, std::size_t{1} << setBits> known;
    std::uint64_t bytes = 0;
    for (std::size_t i = 0; i < extension.size(); ++i)
        bytes |= std::uint64_t{static_cast<unsigned char>(extension[i])} << (8 * i);
    auto& set = known[((bytes ^ extension.size()) * 0x9E3779B97F4A7C15ULL) >> (64 - setBits)];
    if (set[0].Size == extension.size() && set[0].Bytes == bytes)
        return set[0].Kind;
    if (set[1].Size != extension.size() || set[1].Bytes != bytes)
        set[1] = {bytes, extension.size(), LookUpExtension(extension)};
    std::swap(set[0], set[1]);
    return set[0].Kind;
}

std::int64_t BytesFieldValue(std::string_view text) {
    return DecimalValue(text, std::numeric_limits<std::int64_t>::min(),
                        std::numeric_limits<std::int64_t>::max());
}

std::int32_t IntegerValue(std::string_view text) {
    return static_cast<std::int32_t>(DecimalValue(text, std::numeric_limits<std::int32_t>::min(),
                                                  std::numeric_limits<std::int32_t>::max()));
}

std::int64_t RoundHalfEven(double value) {
    const double rounded = std::round(value);
    // std::round takes halves away from zero; pull them back to the even neighbour.
    if (std::fabs(value - std::trunc(value)) == 0.5 && std::fmod(rounded, 2.0) != 0.0)
        return static_cast<std::int64_t>(rounded - std::copysign(1.0, value));
    return static_cast<std::int64_t>(rounded);
}

bool ReadLineValues(const TAnalysisStruct& info, const TLogLineView& line, TLineValues& values) {
    values.Seconds = LogTimeToSeconds(line.LogTime) + info.TimeShiftSeconds;
    if (info.Range && !info.Range->Holds(values.Seconds))
        return false;
    values.Cached = line.Bytes == "-";
    values.Bytes = 0;
    if (!values.Cached) {
        values.Bytes = BytesFieldValue(line.Bytes);
        // No transfer moves fewer than no bytes: such a field is as unreadable as one of
        // letters.
        if (values.Bytes < 0)
            ThrowInvalidInteger(line.Bytes);
    }
    return true;
}

void CountHit(TAnalysisStruct& info, const TLineValues& values) {
    const TDateTime time = SecondsToDateTime(values.Seconds);
    if (info.FirstTime == 0.0 || time < info.FirstTime)
        info.FirstTime = time;
    if (time > info.LastTime)
        info.LastTime = time;
    AddCount(info.TotalHits, 1, "TotalHits");
}

TFileKind CountTransfer(TAnalysisStruct& info, const TLogLineView& line,
                        const TLineValues& values) {
    if (values.Cached)
        AddCount(info.CachedHits, 1, "CachedHits");
    else
        AddCount(info.TotalBytes, values.Bytes, "TotalBytes");

    const TFileKind kind = ClassifyExtension(RequestExtension(line.Request));
    switch (kind) {
    case TFileKind::Page:
        AddCount(info.TotalPageViews, 1, "TotalPageViews");
        break;
    case TFileKind::Download:
        AddCount(info.TotalDownloads, 1, "TotalDownloads");
        break;
    case TFileKind::Image:
        AddCount(info.TotalImages, 1, "TotalImages");
        break;
    case TFileKind::Other:
        break;
    }

    if (line.Status == "206")
        AddCount(info.IncompleteDownloads, 1, "IncompleteDownloads");
    else if (line.Status == "404")
        AddCount(info.FailedRequests, 1, "FailedRequests");
    return kind;
}

void CountLogLine(TAnalysisStruct& info, const TLogLineView& line) {
    TLineValues values;
    if (!ReadLineValues(info, line, values))
        return;
    CountHit(info, values);
    CountTransfer(info, line, values);
}

void CountLogLine() {
    CountLogLine(AnalysisInfo, LogLine);
}

void ComputeSummary(TAnalysisStruct& info) {
    // Whole days and hours from the span in whole seconds: a double-precision span of
    // exactly 23 hours can fall a hair short and lose an hour.
    const std::int64_t span =
        std::llabs(DateTimeToSeconds(info.LastTime) - DateTimeToSeconds(info.FirstTime));
    info.TotalDays = span / 86400 + 1;
    info.ReportDate = FormatDateTime(NowDateTime());
    info.AvgHitsPerDay = RoundedAverage(info.TotalHits, info.TotalDays);
    info.TotalHours = span / 3600 + 1;
    info.AvgHitsPerHour = RoundedAverage(info.TotalHits, info.TotalHours);
    info.AvgPageViewsPerDay = RoundedAverage(info.TotalPageViews, info.TotalDays);
    info.AvgDownloadsPerDay = RoundedAverage(info.TotalDownloads, info.TotalDays);
    info.AvgImagesPerDay = RoundedAverage(info.TotalImages, info.TotalDays);
    info.AvgBytesPerDay = RoundedAverage(info.TotalBytes, info.TotalDays);
    // With no counted line there is no traffic per hit to speak of: 0, not a division by zero.
    info.AvgBytesPerHit = info.TotalHits == 0 ? 0 : RoundedAverage(info.TotalBytes, info.TotalHits);
    info.AvgVisitsPerDay = RoundedAverage(info.TotalVisits, info.TotalDays);
    // No visit, no figure per visit: 0 likewise.
    const auto perVisit = [&](std::int64_t total) {
        return info.TotalVisits == 0 ? 0 : RoundedAverage(total, info.TotalVisits);
    };
    info.AvgHitsPerVisit = perVisit(info.TotalHits);
    info.AvgPageViewsPerVisit = perVisit(info.TotalPageViews);
    info.AvgDownloadsPerVisit = perVisit(info.TotalDownloads);
    info.AvgBytesPerVisit = perVisit(info.TotalBytes);
    info.AvgVisitSeconds = perVisit(info.VisitSeconds);
}

void ComputeSummary() {
    ComputeSummary(AnalysisInfo);
}

void MergeResults(TAnalysisStruct& into, const TAnalysisStruct& part) {
    for (const TFigure& figure : RunFigures()) {
        switch (figure.Merge) {
        case TFigureMerge::Earliest: {
            TDateTime& time = into.*figure.Real;
            const TDateTime theirs = part.*figure.Real;
            if (time == 0.0 || (theirs != 0.0 && theirs < time))
                time = theirs;
            break;
        }
        case TFigureMerge::Latest:
            into.*figure.Real = std::max(into.*figure.Real, part.*figure.Real);
            break;
        case TFigureMerge::Sum:
            AddCount(into.*figure.Number, part.*figure.Number, figure.Key);
            break;
        case TFigureMerge::Derived:
            break;
        }
    }
}
