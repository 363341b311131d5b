#pragma once
// Partial results: everything a run has counted, written to a file that another run reads
// back and merges with its own, so that runs over separate files (on separate machines, in
// separate processes) make one result, the same as one run over all their lines.
//
// The file is one gzip member. Its text, in TDataWriter's records (core/BinaryData.h):
//
//   "QUORVANE PARTIAL\n"      what the file is
//   version                   PartialFormatVersion; PartialFormatWithoutDigest is read too
//   length, digest            the bytes of the records that follow, and their digest
//                             (RecordsDigest: 16 bytes); not in PartialFormatWithoutDigest
//   sample key                SampleKeyFingerprint of the words the samples were drawn
//                             under (8 bytes, little-endian); not in
//                             PartialFormatWithoutKey and before, whose samples were
//                             drawn under FixedSampleKey
//   choices                   time shift in seconds, session minutes, the report range
//                             (a byte of flags, 1 from, 2 to, then those given, in
//                             seconds since 30 December 1899), the filters (the excluded
//                             hosts' number and texts, a byte of flags: 1 robots ignored,
//                             2 addresses cut) and the country database (1 and its type
//                             and build epoch, or 0 for none); no filters and no database
//                             in PartialFormatWithoutFilters: results merge only under the
//                             same choices
//   results                   the counted figures of RunFigures (core/Figures.h), in its
//                             order: first and last time (doubles, days since 30 December
//                             1899), hits, cached hits, page views, downloads, images, 404s,
//                             206s, bytes, lines left out, the hits of excluded hosts and of
//                             robots left out (not in PartialFormatWithoutFilters), timed
//                             hits, their total and longest response time in microseconds
//                             (not in PartialFormatWithoutTimes and before)
//   tables                    TDetailTables::Save: days, hours, the 27 traffic tables (26,
//                             without the response times of the pages, in
//                             PartialFormatWithoutTimes; 15, without the methods, protocols,
//                             pages by method, users, browser and system versions, entry and
//                             exit pages, referring sites, search phrases and search engines
//                             either, in
//                             PartialFormatWithoutMethods and before; 13, without the
//                             countries and continents either, in
//                             PartialFormatWithoutCountries and before)
//                             (each with its estimate: error bounds, the sample of its
//                             keys; its entries in key order), the visits of every host
//                             (TVisitTable::Save: the sample's level, the session gap; per
//                             host its name, its closed visits' number, its open visits'
//                             times; then the closed visits' totals, per day, and times; then,
//                             from PartialFormatWithoutTimes on, the hits counted, the
//                             pages, each open and each closed visit's entry and exit pages)
//   files                     their number, then for each: path, counted lines, format
//                             tag, lines left out, the first of them (line number,
//                             message, text), the error or none
//   "END"                     the data is whole
//
// The samples of an estimated table and of the visits pick keys by SampleHash, keyed by the
// "SampleKey" setting: samples merge only when drawn under the same key, which the header
// tells by its fingerprint. A partial result or state with a sample (TDetailTables::Sampled)
// drawn under another key than the run's is refused, whatever the run holds: the run goes on
// sampling under its own key. One whose tables are all exact holds every key and merges under
// any. A change of SampleHash (or of KeyHash, which it stirs) changes the format, as does any
// change of the records, and PartialFormatVersion goes up with it.
//
// A state of incremental runs (run/LogState.h) holds the same records after its own.
//
// A reader holds no more of a file's text than the run's memory budget: records past it
// could not be held in it either. Each count is checked against the data left, and a count
// of entries against the budget before room is made for them; the tables read take memory of
// a budget of their own, as large as the run's.

#include "analysis/DetailTables.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

class TAnalysisRun;
class EDataError;
class TDataReader;
class TDataWriter;

// The format; the one before, whose records had no response times (neither the run's figures
// of them nor the table of the pages'); the one before that, whose tables had no methods,
// protocols, pages by method, users, browser and system versions, entry and exit pages,
// referring sites, search phrases and search engines, and whose visits had no pages; the one
// before that, whose choices had no filters and no country database, and whose figures no hits
// left out by filters; the one before that, whose tables had no countries and continents; the
// one before that, whose samples were drawn under FixedSampleKey and whose header had no
// fingerprint of it; and the one before that, whose header had no length and digest of the
// records either (they are the same records).
inline constexpr unsigned PartialFormatVersion = 8;
inline constexpr unsigned PartialFormatWithoutTimes = 7;
inline constexpr unsigned PartialFormatWithoutMethods = 6;
inline constexpr unsigned PartialFormatWithoutFilters = 5;
inline constexpr unsigned PartialFormatWithoutCountries = 4;
inline constexpr unsigned PartialFormatWithoutKey = 3;
inline constexpr unsigned PartialFormatWithoutDigest = 2;

// The file's bytes for the figures, tables and outcomes of `run`.
std::string PartialResultData(const TAnalysisRun& run);

// Reads the partial result at `path` into `run`, adding it to what the run holds. With
// `takeChoices`, the run takes the counting choices of the file (time shift, session minutes,
// report range, filters, country database); otherwise the file's must be the run's. Throws
// EInOutError with the text for the user when the file cannot be read, is no partial result, of
// another version, cut short or damaged, or counted under other choices (filters and country
// database among them), or its records would take more than the run's memory budget, or holds a
// sample drawn under another SampleKey than the run's; the run is unchanged then. With `merged`,
// the partial results merged before: one of the same records as one of them is refused, and this
// one is added once merged. Throws ECountOverflow when a sum with the run's would pass the 64-bit
// range: the run cannot go on.
struct TMergedPartials {
    std::map<std::string, std::string> ByDigest; // the paths by their records' digests
    std::string Sampled; // the first with a sample, drawn under the run's SampleKey
};
void MergePartialResult(TAnalysisRun& run, const std::string& path, bool takeChoices,
                        TMergedPartials* merged = nullptr);

// The records after the header, for the state of incremental runs: SaveCounts writes them,
// MergeCounts reads them as MergePartialResult does, their samples drawn under the words of
// `fingerprint` (throwing EDataError, or EInOutError for other choices or a sample of another
// key, naming `path`, and `sampledLike` when given: a file sampled under the run's key).
// Gives back whether the records hold a sample. `trafficTables`: how many traffic tables the
// records hold (TrafficTablesOf; the tests write those of older formats so); `withFilters`:
// whether they hold the filters and the country database (from FiltersSince on; records
// before join under any database). With `databaseWas`, the records may have been counted
// with another country database than the run's, which is put there; without, that refuses
// them.
void SaveCounts(TDataWriter& out, const TAnalysisRun& run,
                std::size_t trafficTables = TrafficTableCount, bool withFilters = true);
bool MergeCounts(TDataReader& in, TAnalysisRun& run, bool takeChoices, const std::string& path,
                 std::uint64_t fingerprint, std::size_t trafficTables, bool withFilters,
                 const std::string& sampledLike = {},
                 std::optional<TDatabaseIdentity>* databaseWas = nullptr);

// A kind of file of the program's records: gzip (unless `Plain`) of `Magic` (what the file is),
// the format version, from version `DigestSince` on the length and RecordsDigest of the
// records, from `KeySince` on the SampleKeyFingerprint of CurrentSampleKey, and the records,
// whose tables hold the countries and continents from `CountriesSince` on, whose choices the
// filters and the country database from `FiltersSince` on, whose tables the methods and the
// rest of the last MethodTableCount tables before the response times, and whose visits their
// pages, from `MethodsSince` on, and the response times from `TimesSince` on. Versions from
// `Oldest` to `Newest` are read.
struct TRecordsKind {
    std::string_view Magic;
    std::string_view What; // the kind for the user: "partial result", "state"
    unsigned Newest = 0;
    unsigned Oldest = 0;
    unsigned DigestSince = 0;
    unsigned KeySince = 0;
    unsigned CountriesSince = 0;
    bool Plain = false; // not compressed: records read back and written anew by each run
    unsigned FiltersSince = 0;
    unsigned MethodsSince = 0;
    unsigned TimesSince = 0;
};
inline constexpr TRecordsKind PartialRecords{"QUORVANE PARTIAL\n",
                                             "partial result",
                                             PartialFormatVersion,
                                             PartialFormatWithoutDigest,
                                             PartialFormatWithoutKey,
                                             PartialFormatWithoutCountries,
                                             PartialFormatWithoutCountries + 1,
                                             false,
                                             PartialFormatWithoutFilters + 1,
                                             PartialFormatWithoutMethods + 1,
                                             PartialFormatWithoutTimes + 1};
// The traffic tables that records of `kind` in `version` hold (TDetailTables::Load).
std::size_t TrafficTablesOf(const TRecordsKind& kind, unsigned version);

// The text for the user of the file named `file` (quoted, or "The state" and quoted) whose
// records are refused for `error`: past the memory budget of `budget` bytes, or cut short or
// damaged, `damaged` saying what became of it then.
std::string RefusedText(const std::string& file, const EDataError& error, std::size_t budget,
                        const std::string& damaged);

// 16 bytes that tell records apart: two 64-bit hashes of fixed seeds (the same in every
// process). Not proof against records made to collide, it tells a file given twice.
std::string RecordsDigest(std::string_view records);

// The file's bytes for `records` of `kind` in `version`.
std::string WrapRecords(const TRecordsKind& kind, unsigned version, const TDataWriter& records);

// The records of such a file, the version they were written in, their digest, and the
// fingerprint of the key their samples were drawn under (FixedSampleKey's before `KeySince`).
struct TRecords {
    unsigned Version = 0;
    std::string Data;
    std::string Digest;
    std::uint64_t SampleKey = 0;
};
// The records of the file at `path` written by WrapRecords as `kind`, of at most `most`
// bytes. Throws EInOutError with the text for the user when the file cannot be read, is of
// another kind or version, or its compressed data is damaged; EDataError when the records do
// not match their length and digest; EDataPastBudget when they pass `most` bytes (the text is
// inflated no further).
TRecords UnwrapRecords(const std::string& path, const TRecordsKind& kind, std::size_t most);
