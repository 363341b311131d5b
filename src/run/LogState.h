#pragma once
// The state of incremental runs: for each log file a run has read, which file it is and how
// far it was read, with everything counted so far (as a partial result holds it). A later
// run with the same state reads of each file only what was added since, and follows a file
// that rotation renamed, compressed, or copied and emptied, so that no line is counted twice
// or missed.
//
// The file holds, not compressed (a state written compressed, as one gzip member, is read
// too), TDataWriter's records (core/BinaryData.h):
//
//   "QUORVANE STATE\n"        what the file is
//   version                   StateFormatVersion; StateFormatWithoutTimes,
//                             StateFormatWithoutMethods,
//                             StateFormatWithoutFilters,
//                             StateFormatWithoutRecordFields,
//                             StateFormatWithoutRequestFields,
//                             StateFormatWithoutCountries, StateFormatWithoutKey,
//                             StateFormatWithoutDigest and StateFormatWithoutBirth are
//                             read too
//   length, digest            as in a partial result; not before StateFormatWithoutKey
//   sample key                as in a partial result; not before StateFormatWithoutCountries
//   files                     their number, then for each: device and inode number, birth
//                             time (0 when not known; not in StateFormatWithoutBirth), the
//                             bytes of the text's beginning that the head hash covers (up
//                             to LogHeadBytes) and the hash, the point read up to (text
//                             offset, line breaks before it, the format in force there:
//                             tag, whether a "#Fields:" line named the fields, the place
//                             of each W3C field (W3cPlacesKept), whether the file stopped
//                             for good
//   counts                    as in a partial result (run/PartialResult.h), from the
//                             choices on; its files are the files above, in their order
//
// A log that rotation renamed keeps its device, inode and birth time (which tells it from a
// new file given the inode number it had, where the file system keeps one); one compressed,
// copied or moved to another file system keeps the beginning of its text, which finds it
// again once its file is gone. Files that are there side by side are as many logs, however
// alike they begin (the logs of servers behind one balancer, which begin with the same
// checks): a log new to the state is read from its start. The point read up to is at a line
// end, or at the end of a compressed text: a plain log's unfinished last line is left for a
// later run, also when the file was cut or written over while it was read.

#include "analysis/LogReader.h"
#include "core/LogSource.h"
#include "run/PartialResult.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TAnalysisRun;

// The state's format; the one before, whose counts had no response times (as
// PartialFormatWithoutTimes); the one before that, whose counts had no methods, protocols,
// pages by method, users, browser and system versions, entry and exit pages, referring sites,
// search phrases and search engines, and whose visits had no pages (as
// PartialFormatWithoutMethods); the one before that, whose counts had no filters and no
// country database (as PartialFormatWithoutFilters); the one before that, whose W3C formats had
// no places of the fields read into a line's record alone (cs-username, s-port, time-taken,
// cs-host,
// cs(X-Forwarded-For)); the one before that, whose W3C formats had no places of cs-method and
// cs-version either; the one before that, whose counts had no countries and continents; the one
// before that, whose header had no fingerprint of the SampleKey; the one before that, whose
// header had no length and digest of the records; and the one before that, whose records had
// no birth time either: read, and written in the current format at the end of the run.
inline constexpr unsigned StateFormatVersion = 11;
inline constexpr unsigned StateFormatWithoutTimes = 10;
inline constexpr unsigned StateFormatWithoutMethods = 9;
inline constexpr unsigned StateFormatWithoutFilters = 8;
inline constexpr unsigned StateFormatWithoutRecordFields = 7;
inline constexpr unsigned StateFormatWithoutRequestFields = 6;
// How many W3C fields (TW3cField, in their order) a state of `version` keeps the places of.
std::size_t W3cPlacesKept(unsigned version);
inline constexpr unsigned StateFormatWithoutCountries = 5;
inline constexpr unsigned StateFormatWithoutKey = 4;
inline constexpr unsigned StateFormatWithoutDigest = 3;
inline constexpr unsigned StateFormatWithoutBirth = 2;
// Read and written by every run, a state's records are not compressed: they would shrink by a
// quarter only, for the time of deflating and inflating them.
inline constexpr TRecordsKind StateRecords{"QUORVANE STATE\n",
                                           "state",
                                           StateFormatVersion,
                                           StateFormatWithoutBirth,
                                           StateFormatWithoutKey,
                                           StateFormatWithoutCountries,
                                           StateFormatWithoutRequestFields,
                                           true,
                                           StateFormatWithoutFilters + 1,
                                           StateFormatWithoutMethods + 1,
                                           StateFormatWithoutTimes + 1};

// A file is known again by the hash of up to this many bytes at the start of its text
// (KeyHash with a seed of its own, the same in every process).
inline constexpr std::size_t LogHeadBytes = 4096;

// What the state knows of one log file.
struct TLogRecord {
    TFileIdentity Identity; // where the file was last seen; 0 when another file took it over
    std::uint64_t HeadBytes = 0;
    std::uint64_t HeadHash = 0;
    TTextPoint Reached;   // read up to here
    bool Stopped = false; // nothing after Reached counts (an error of the file, an end mark)
};

// What a reading of the state's files tells its caller.
struct TStateReading {
    // The progress to tell while a file is read; may be empty.
    std::function<TReadProgress(const std::string& path)> Progress;
    // A file was read anew from its start, and why.
    std::function<void(const std::string& message)> Warn;
    // The part of a file read now, after it was read.
    std::function<void(const std::string& path, const TFileAnalysis& part)> Read;
};

class TLogState {
  public:
    // Loads the state at `path` into `run` (which holds nothing counted yet): its figures,
    // tables and files. A missing file is a state with nothing in it. Throws EInOutError
    // with the text for the user when the file cannot be read, is no state, of another
    // version, damaged, or was counted with other choices than the run's (another country
    // database is taken: ReadFiles tells it).
    void Load(const std::string& path, TAnalysisRun& run);
    // Reads each admitted file of the run from where the state left it, into the run.
    // False when a file could not be read in a way that leaves the state unsure of how far
    // it was counted (the run ran out of memory): such a run must not be saved.
    bool ReadFiles(TAnalysisRun& run, const TStateReading& reading);
    // Replaces the state file at `path` with the run's figures and these files, whole.
    // Throws EInOutError.
    void Save(const std::string& path, const TAnalysisRun& run) const;

  private:
    std::vector<TLogRecord> records_; // in the order of the run's outcomes
    std::size_t loadedBytes_ = 0;     // of the records loaded: the next are as many and more
    std::string databaseNote_;        // the country database changed since the state was saved
};
