#pragma once
// Folds accepted log lines into the results of a run and derives the summary figures.

#include "core/Settings.h"
#include "core/Unit_Util.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The extension lists by default, as their settings give them.
inline constexpr std::string_view PageExtensions = PageExtensionsSetting.Default;
inline constexpr std::string_view DownloadExtensions = DownloadExtensionsSetting.Default;
inline constexpr std::string_view ImageExtensions = ImageExtensionsSetting.Default;

enum class TFileKind { Other, Page, Download, Image };

// The three lists a hit's extension is looked for in (the "PageExtensions",
// "DownloadExtensions" and "ImageExtensions" settings), by default the lists above.
struct TExtensionLists {
    std::string Page{PageExtensions};
    std::string Download{DownloadExtensions};
    std::string Image{ImageExtensions};
};
// The lists of the process from now on; called only while no file is being read, as a run
// starts.
void UseExtensionLists(const TExtensionLists& lists);
// The lists of the process, as the last UseExtensionLists set them: those the report shows.
const TExtensionLists& ExtensionListsInUse();

// How the values of a line read: counted; its time outside the report range, nothing of the
// line counting; or its time or its bytes field unreadable (a negative count included),
// nothing of the line counting and the line left out. Reading a line throws nothing of it.
enum class TLineRead { Counted, OutsideRange, UnreadableTime, UnreadableBytes };
inline bool Unreadable(TLineRead read) {
    return read == TLineRead::UnreadableTime || read == TLineRead::UnreadableBytes;
}
// Why a line that ReadLineValues found unreadable was left out: "'<time>' is not a valid date
// and time" (LogTimeFault) or "'<bytes>' is not a valid integer value".
std::string UnreadableLineText(TLineRead read, const TLogLineView& line);

// Adds one accepted line to the results: its time shifted by the local time adjustment,
// and nothing of it when that time lies outside the report range or a value cannot be read.
// Throws ECountOverflow when a count would pass the 64-bit range.
TLineRead CountLogLine(TAnalysisStruct& info, const TLogLineView& line);

// The steps of CountLogLine, for callers that gather more from the same line.
// ReadLineValues: the values that can fail to read, the time first, shifted by
// info.TimeShiftSeconds; the bytes are not read when that time lies outside info.Range.
// CountHit: time span (the earliest and the latest time, in whatever order the lines come)
// and hit. CountTransfer: bytes, kind of file and status class; returns the kind.
struct TLineValues {
    std::int64_t Seconds = 0; // whole seconds since 30 December 1899
    std::int64_t Bytes = 0;
    bool Cached = false; // the bytes field is "-"
};
TLineRead ReadLineValues(const TAnalysisStruct& info, const TLogLineView& line,
                         TLineValues& values);
void CountHit(TAnalysisStruct& info, const TLineValues& values);
TFileKind CountTransfer(TAnalysisStruct& info, const TLogLineView& line, const TLineValues& values);
// The response time of a counted hit whose line has one: timed hits, their total and longest.
void CountResponseTime(TAnalysisStruct& info, std::chrono::microseconds time);

// Adds the figures of `part`, counted over other lines under the same choices, as RunFigures
// says each merges: time span, hits, transfers, lines left out. Throws ECountOverflow when a
// sum would pass the 64-bit range.
void MergeResults(TAnalysisStruct& into, const TAnalysisStruct& part);

// Recomputes days, hours, averages and the report date from the totals.
void ComputeSummary(TAnalysisStruct& info);
void ComputeSummary();

// The extension of the file a request's target names: after the last "." before its query,
// "htm" for a target that ends with "/" (a folder), all of it before the query when it has
// no ".".
std::string_view RequestExtension(std::string_view target);
TFileKind ClassifyExtension(std::string_view extension);

// Reads a bytes field: an optional sign and decimal digits within the signed 64-bit range;
// none when it is not that.
std::optional<std::int64_t> BytesFieldValue(std::string_view text);
// "'<text>' is not a valid integer value"
std::string InvalidIntegerText(std::string_view text);
// Reads a whole number of the settings and dialogs (session minutes, a port) by the same rule,
// within the signed 32-bit range; throws EConvertError with InvalidIntegerText.
std::int32_t IntegerValue(std::string_view text);

// Halves go to the even neighbour.
std::int64_t RoundHalfEven(double value);
