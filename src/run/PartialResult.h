#pragma once
// Partial results: everything a run has counted, written to a file that another run reads
// back and merges with its own, so that runs over separate files (on separate machines, in
// separate processes) make one result, the same as one run over all their lines.
//
// The file is one gzip member. Its text, in TDataWriter's records (core/BinaryData.h):
//
//   "QUORVANE PARTIAL\n"      what the file is
//   version                   PartialFormatVersion; another version is refused
//   choices                   time shift in seconds, session minutes, the report range
//                             (a byte of flags, 1 from, 2 to, then those given, in
//                             seconds since 30 December 1899): results merge only under
//                             the same choices
//   results                   the counted figures of RunFigures (core/Figures.h), in its
//                             order: first and last time (doubles, days since 30 December
//                             1899), hits, cached hits, page views, downloads, images, 404s,
//                             206s, bytes, lines left out
//   tables                    TDetailTables::Save: days, hours, the 13 traffic tables
//                             (each with its estimate: error bounds, the sample of its
//                             keys; its entries in key order), the visits of every host
//                             (TVisitTable::Save: the sample's level, the session gap; per
//                             host its name, its closed visits' number, its open visits'
//                             times; then the closed visits' totals, per day, and times)
//   files                     their number, then for each: path, counted lines, format
//                             tag, lines left out, the first of them (line number,
//                             message, text), the error or none
//   "END"                     the data is whole
//
// The samples of an estimated table and of the visits pick keys by SampleHash, the same in
// every process: a change of it (or of KeyHash, which it stirs) changes the format, as does
// any change of the records, and PartialFormatVersion goes up with it.
//
// A state of incremental runs (run/LogState.h) holds the same records after its own.

#include <string>
#include <string_view>

class TAnalysisRun;
class TDataReader;
class TDataWriter;

inline constexpr unsigned PartialFormatVersion = 2;

// The file's bytes for the figures, tables and outcomes of `run`.
std::string PartialResultData(const TAnalysisRun& run);

// Reads the partial result at `path` into `run`, adding it to what the run holds. With
// `takeChoices`, the run takes the counting choices of the file (time shift, session minutes,
// report range); otherwise the file's must be the run's. Throws EInOutError with the text for
// the user when the file cannot be read, is no partial result, of another version, cut short
// or damaged, or counted under other choices; the run is unchanged then. Throws
// ECountOverflow when a sum with the run's would pass the 64-bit range: the run cannot go on.
void MergePartialResult(TAnalysisRun& run, const std::string& path, bool takeChoices);

// The records after the header, for the state of incremental runs: SaveCounts writes them,
// MergeCounts reads them as MergePartialResult does (throwing EDataError, or EInOutError
// for other choices, naming `path`).
void SaveCounts(TDataWriter& out, const TAnalysisRun& run);
void MergeCounts(TDataReader& in, TAnalysisRun& run, bool takeChoices, const std::string& path);

// A file of the program's records: gzip of `magic` (what the file is), the format `version`
// and the records.
std::string WrapRecords(std::string_view magic, unsigned version, const TDataWriter& records);

// The records of such a file, and the version they were written in.
struct TRecords {
    unsigned Version = 0;
    std::string Data;
};
// The records of the file at `path` written by WrapRecords with `magic`, in a version from
// `oldest` to `newest`. Throws EInOutError with the text for the user, `what` naming the kind
// ("partial result", "state"), when the file cannot be read, is of another kind or version,
// or its compressed data is damaged.
TRecords UnwrapRecords(const std::string& path, std::string_view magic, std::string_view what,
                       unsigned newest, unsigned oldest);
