#include "analysis/Statistics.h"

#include "analysis/LogTime.h"
#include "core/Counts.h"
#include "core/DateTime.h"
#include "core/Errors.h"
#include "core/Figures.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

namespace {

// `total` over `divisor` (1 or more), halves to the even neighbour. Over 1 it is the total
// itself, which a double may not hold; any other quotient is no more than half the range.
std::int64_t RoundedAverage(std::int64_t total, std::int64_t divisor) {
    return divisor == 1 ? total
                        : RoundHalfEven(static_cast<double>(total) / static_cast<double>(divisor));
}

// An optional sign and decimal digits within [low, high]; none when the text is not that.
std::optional<std::int64_t> DecimalValue(std::string_view text, std::int64_t low,
                                         std::int64_t high) {
    std::string_view digits = text;
    bool negative = false;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty())
        return std::nullopt;
    // The magnitude, up to that of the least 64-bit value.
    constexpr std::uint64_t most = std::uint64_t{1} << 63;
    std::uint64_t magnitude = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (magnitude > (most - digit) / 10)
            return std::nullopt;
        magnitude = magnitude * 10 + digit;
    }
    // Unsigned, 0 - x is the magnitude of a negative x and the negative of a magnitude x.
    if (magnitude >
        (negative ? 0 - static_cast<std::uint64_t>(low) : static_cast<std::uint64_t>(high)))
        return std::nullopt;
    return static_cast<std::int64_t>(negative ? 0 - magnitude : magnitude);
}

} // namespace

std::string_view RequestExtension(std::string_view target) {
    if (!target.empty() && target.back() == '/')
        return "htm";
    const std::string_view head = target.substr(0, target.find('?'));
    const std::size_t dot = head.rfind('.');
    return dot == std::string_view::npos ? head : head.substr(dot + 1);
}

namespace {

// The lists in use, the characters that occur in them, and how often they were set: the
// kinds each thread keeps of extensions met are of the lists of one setting.
TExtensionLists Lists;
std::array<bool, 256> ListedCharacters = [] {
    std::array<bool, 256> listed{};
    for (const std::string_view list : {PageExtensions, DownloadExtensions, ImageExtensions})
        for (const char c : list)
            listed[static_cast<unsigned char>(c)] = true;
    return listed;
}();
std::atomic<unsigned> ListsSet{0};

TFileKind LookUpExtension(std::string_view extension) {
    // No list holds a text with a character that none of them has, such as the upper-case
    // method before a path without a dot: that ends the search early.
    for (const char c : extension)
        if (!ListedCharacters[static_cast<unsigned char>(c)])
            return TFileKind::Other;
    if (Lists.Page.find(extension) != std::string::npos)
        return TFileKind::Page;
    if (Lists.Download.find(extension) != std::string::npos)
        return TFileKind::Download;
    if (Lists.Image.find(extension) != std::string::npos)
        return TFileKind::Image;
    return TFileKind::Other;
}

} // namespace

void UseExtensionLists(const TExtensionLists& lists) {
    Lists = lists;
    ListedCharacters.fill(false);
    for (const std::string* list : {&Lists.Page, &Lists.Download, &Lists.Image})
        for (const char c : *list)
            ListedCharacters[static_cast<unsigned char>(c)] = true;
    ListsSet.fetch_add(1, std::memory_order_relaxed);
}

const TExtensionLists& ExtensionListsInUse() {
    return Lists;
}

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
    thread_local unsigned knownOf = 0; // the setting of the lists they are of
    if (const unsigned set = ListsSet.load(std::memory_order_relaxed); set != knownOf) {
        known = {};
        knownOf = set;
    }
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

std::optional<std::int64_t> BytesFieldValue(std::string_view text) {
    return DecimalValue(text, std::numeric_limits<std::int64_t>::min(),
                        std::numeric_limits<std::int64_t>::max());
}

std::string InvalidIntegerText(std::string_view text) {
    return "'" + std::string(text) + "' is not a valid integer value";
}

std::int32_t IntegerValue(std::string_view text) {
    const auto value = DecimalValue(text, std::numeric_limits<std::int32_t>::min(),
                                    std::numeric_limits<std::int32_t>::max());
    if (!value)
        throw EConvertError(InvalidIntegerText(text));
    return static_cast<std::int32_t>(*value);
}

std::int64_t RoundHalfEven(double value) {
    const double rounded = std::round(value);
    // std::round takes halves away from zero; pull them back to the even neighbour.
    if (std::fabs(value - std::trunc(value)) == 0.5 && std::fmod(rounded, 2.0) != 0.0)
        return static_cast<std::int64_t>(rounded - std::copysign(1.0, value));
    return static_cast<std::int64_t>(rounded);
}

TLineRead ReadLineValues(const TAnalysisStruct& info, const TLogLineView& line,
                         TLineValues& values) {
    const std::optional<std::int64_t> seconds = ReadLogTime(line.LogTime);
    if (!seconds)
        return TLineRead::UnreadableTime;
    values.Seconds = *seconds + info.TimeShiftSeconds;
    if (info.Range && !info.Range->Holds(values.Seconds))
        return TLineRead::OutsideRange;
    values.Cached = line.Bytes == "-";
    values.Bytes = 0;
    if (!values.Cached) {
        const std::optional<std::int64_t> bytes = BytesFieldValue(line.Bytes);
        // No transfer moves fewer than no bytes: such a field is as unreadable as one of
        // letters.
        if (!bytes || *bytes < 0)
            return TLineRead::UnreadableBytes;
        values.Bytes = *bytes;
    }
    return TLineRead::Counted;
}

std::string UnreadableLineText(TLineRead read, const TLogLineView& line) {
    return read == TLineRead::UnreadableTime ? LogTimeFault(line.LogTime)
                                             : InvalidIntegerText(line.Bytes);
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

    const TFileKind kind = ClassifyExtension(RequestExtension(line.Target));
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

void CountResponseTime(TAnalysisStruct& info, std::chrono::microseconds time) {
    AddCount(info.TimedHits, 1, "TimedHits");
    AddCount(info.TotalResponseMicroseconds, time.count(), "TotalResponseMicroseconds");
    info.MaxResponseMicroseconds = std::max(info.MaxResponseMicroseconds, time.count());
}

TLineRead CountLogLine(TAnalysisStruct& info, const TLogLineView& line) {
    TLineValues values;
    const TLineRead read = ReadLineValues(info, line, values);
    if (read == TLineRead::Counted) {
        CountHit(info, values);
        CountTransfer(info, line, values);
    }
    return read;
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
    info.AvgResponseMicroseconds =
        info.TimedHits == 0 ? 0 : RoundedAverage(info.TotalResponseMicroseconds, info.TimedHits);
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
        case TFigureMerge::Largest:
            into.*figure.Number = std::max(into.*figure.Number, part.*figure.Number);
            break;
        case TFigureMerge::Derived:
            break;
        }
    }
}
