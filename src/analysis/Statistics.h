#pragma once
// Folds accepted log lines into the results of a run and derives the summary figures.

#include "core/Unit_Util.h"

#include <cstdint>
#include <string>
#include <string_view>

inline constexpr std::string_view PageExtensions = "asp cfm html jsp hph shtm shtml xml";
inline constexpr std::string_view DownloadExtensions =
    "arc arj bin com dll exe gz pdf rar tar txt zip";
inline constexpr std::string_view ImageExtensions = "gif ico jpg jpeg png";

enum class TFileKind { Other, Page, Download, Image };

// Adds one accepted line to the results: its time shifted by the local time adjustment,
// and nothing of it when that time lies outside the report range. Throws EConvertError
// when the time or the bytes field cannot be read (a negative count included), before
// anything of the line counts; ECountOverflow when a count would pass the 64-bit range.
void CountLogLine(TAnalysisStruct& info, const TLogLineView& line);
void CountLogLine();

// The steps of CountLogLine, for callers that gather more from the same line.
// ReadLineValues: the values that can fail to read, the time shifted by
// info.TimeShiftSeconds; false when that time lies outside info.Range, whose bytes are not
// read then. Throws EConvertError for the time first, then for the bytes.
// CountHit: time span (the earliest and the latest time, in whatever order the lines come)
// and hit. CountTransfer: bytes, kind of file and status class; returns the kind.
struct TLineValues {
    std::int64_t Seconds = 0; // whole seconds since 30 December 1899
    std::int64_t Bytes = 0;
    bool Cached = false; // the bytes field is "-"
};
bool ReadLineValues(const TAnalysisStruct& info, const TLogLineView& line, TLineValues& values);
void CountHit(TAnalysisStruct& info, const TLineValues& values);
TFileKind CountTransfer(TAnalysisStruct& info, const TLogLineView& line, const TLineValues& values);

// Adds the figures of `part`, counted over other lines under the same choices, as RunFigures
// says each merges: time span, hits, transfers, lines left out. Throws ECountOverflow when a
// sum would pass the 64-bit range.
void MergeResults(TAnalysisStruct& into, const TAnalysisStruct& part);

// Recomputes days, hours, averages and the report date from the totals.
void ComputeSummary(TAnalysisStruct& info);
void ComputeSummary();

// "[10/Oct/2000:13:55:36-0700]" -> "10/10/2000 13:55:36"
std::string LogTimeToText(std::string_view logTime);
// Reads LogTimeToText's month/day/year hours:minutes:seconds text; throws EConvertError.
TDateTime LogTimeToDateTime(std::string_view logTime);
// The same instant in whole seconds since 30 December 1899; throws EConvertError. Also reads
// the date and time of a W3C line ("2026-12-16 10:00:00", SplitLogLine), which the message
// then names as they are.
std::int64_t LogTimeToSeconds(std::string_view logTime);

std::string_view RequestExtension(std::string_view request);
TFileKind ClassifyExtension(std::string_view extension);

// Reads a bytes field: an optional sign and decimal digits within the signed 64-bit range.
// Throws EConvertError with "'%s' is not a valid integer value".
std::int64_t BytesFieldValue(std::string_view text);
// Reads a whole number of the settings and dialogs (session minutes, a port) by the same rule,
// within the signed 32-bit range.
std::int32_t IntegerValue(std::string_view text);

// Halves go to the even neighbour.
std::int64_t RoundHalfEven(double value);
