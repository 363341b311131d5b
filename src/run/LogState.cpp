#include "run/LogState.h"

#include "analysis/Countries.h"
#include "analysis/Tokenizer.h"
#include "analysis/TrafficTable.h"
#include "analysis/formats/LogFormats.h"
#include "core/BinaryData.h"
#include "core/Errors.h"
#include "core/ReplaceFile.h"
#include "run/AnalysisRun.h"
#include "run/PartialResult.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>

#include <sys/stat.h>

namespace {

// A state's counts, after its records, are a partial result's (partial formats 3 and 4
// changed only the header, which a state has of its own; 5 added the countries and continents,
// as state 6 did; 6 the filters and the country database, as state 9 did; 7 the methods and
// the tables after them and the pages of the visits, as state 10 did; 8 the response times, as
// state 11 did): a new partial format
// makes a new state version too, and the states written before are then read with the counts of
// their own format (TrafficTablesOf). A state's sample drawn under another SampleKey than the run's
// is refused, as a partial result's is: the state is made again under the run's key by a run
// without it.
static_assert(PartialFormatVersion == 8, "the counts of a state follow the partial format");
// The head hash is the same in every process, so that a later run finds the file again.
constexpr std::uint64_t HeadSeed = 0xBB67AE8584CAA73BULL;

// A file of the run as it stands before it is read: which file it is and how its text
// begins.
struct TFileLook {
    TFileIdentity Identity;
    std::string Head; // up to LogHeadBytes of its text
};

TFileLook LookAt(const std::string& path) {
    TFileLook look;
    try {
        look.Identity = TLogSource(path).Identity();
    } catch (const EInOutError&) {
        // Gone since it was admitted: no identity, and no head either.
    }
    look.Head = ReadLogHead(path, LogHeadBytes);
    return look;
}

// The same device and inode number, born at the same time where both birth times are known.
bool SameFile(const TFileIdentity& a, const TFileIdentity& b) {
    return a.Inode != 0 && a.Device == b.Device && a.Inode == b.Inode &&
           (a.Born == 0 || b.Born == 0 || a.Born == b.Born);
}

// Whether `head` begins as the text the record was read from did.
bool BeginsAs(const TLogRecord& record, std::string_view head) {
    return record.HeadBytes <= head.size() &&
           KeyHash(head.substr(0, record.HeadBytes), HeadSeed) == record.HeadHash;
}

} // namespace

std::size_t W3cPlacesKept(unsigned version) {
    if (version > StateFormatWithoutRecordFields)
        return static_cast<std::size_t>(TW3cField::Count);
    return version > StateFormatWithoutRequestFields ? CountedW3cFields
                                                     : static_cast<std::size_t>(TW3cField::Method);
}

namespace {

void SaveFormat(TDataWriter& out, const TLogFormat& format) {
    out.Text(format.Tag);
    out.Unsigned(format.FieldsNamed ? 1 : 0);
    out.Raw(std::string_view(reinterpret_cast<const char*>(format.Fields.data()),
                             format.Fields.size()));
}

TLogFormat LoadFormat(TDataReader& in, unsigned version) {
    const std::string_view tag = in.Text();
    TLogFormat format = LogFormatOfTag(tag);
    if (!tag.empty() && format.empty())
        throw EDataError("a file's format is not known");
    format.FieldsNamed = in.UpTo(1) == 1;
    const std::string_view fields = in.Raw(W3cPlacesKept(version));
    format.Fields.fill(NoW3cField);
    std::memcpy(format.Fields.data(), fields.data(), fields.size());
    return format;
}

// The format a file read before goes on in: the one given now. Its lines read before stay
// counted as they were; when the given format is another than the one they were read in, the
// user is told. The same format under another unit's name (nginx, read as combined) takes
// that name.
void GoOnInGivenFormat(const std::string& path, const TLogFormat& given, TLogFormat& resumed,
                       const TStateReading& reading) {
    if (given.empty() || resumed.empty())
        return;
    if (given.Tag == resumed.Tag) {
        resumed.Name = given.Name;
        return;
    }
    if (reading.Warn)
        reading.Warn(path + " was read in " + FormatDescription(resumed) +
                     " before; its new lines are read in " + FormatDescription(given) +
                     ", as given now.");
    resumed = given;
}

// Adds the part of a file read now to what the state holds of it.
void AddPart(TFileOutcome& outcome, const std::string& path, const TFileAnalysis& part) {
    TFileAnalysis& whole = outcome.Analysis;
    outcome.Path = path;
    whole.CountedLines += part.CountedLines;
    // The part's lines are numbered from the file's start already.
    whole.LeftOut.Take(part.LeftOut, 0);
    if (!part.LogFormat.empty())
        whole.LogFormat = part.LogFormat;
    whole.Error = part.Error;
}

} // namespace

void TLogState::Load(const std::string& path, TAnalysisRun& run) {
    records_.clear();
    loadedBytes_ = 0;
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 && errno == ENOENT)
        return;
    try {
        const TRecords data = UnwrapRecords(path, StateRecords, run.Budget.Limit());
        TDataReader in(data.Data);
        const std::size_t files = in.Count(8);
        if (!run.Budget.Holds(files, sizeof(TLogRecord)))
            throw EDataPastBudget();
        std::vector<TLogRecord> records(files);
        for (TLogRecord& record : records) {
            record.Identity.Device = in.Unsigned();
            record.Identity.Inode = in.Unsigned();
            if (data.Version != StateFormatWithoutBirth)
                record.Identity.Born = in.Unsigned();
            record.HeadBytes = in.UpTo(LogHeadBytes);
            record.HeadHash = in.Unsigned();
            record.Reached.Offset = in.Unsigned();
            record.Reached.LineBreaks = in.Unsigned();
            record.Reached.Format = LoadFormat(in, data.Version);
            record.Stopped = in.UpTo(1) == 1;
        }
        // The countries a state counted stay when a newer country database came: years of
        // history are not thrown away for it, and its new lines take the new one's.
        std::optional<TDatabaseIdentity> database;
        MergeCounts(in, run, false, path, data.SampleKey,
                    TrafficTablesOf(StateRecords, data.Version),
                    data.Version >= StateRecords.FiltersSince, {}, &database);
        databaseNote_.clear();
        if (database != run.Info.CountryDatabase)
            databaseNote_ =
                "The state \"" + path + "\" was counted with another country database (" +
                DatabaseText(database) + "); the countries of its new lines come from " +
                DatabaseText(run.Info.CountryDatabase) + ".";
        if (run.Outcomes().size() != records.size())
            throw EDataError("its files do not match its counts");
        records_ = std::move(records);
        loadedBytes_ = data.Data.size();
    } catch (const EDataError& error) {
        throw EInOutError(RefusedText("The state \"" + path + "\"", error, run.Budget.Limit(),
                                      "it was left as it is."));
    }
}

bool TLogState::ReadFiles(TAnalysisRun& run, const TStateReading& reading) {
    if (!databaseNote_.empty() && reading.Warn)
        reading.Warn(databaseNote_);
    const std::vector<std::string> paths = run.Files().Paths();
    std::vector<TFileLook> looks;
    looks.reserve(paths.size());
    for (const std::string& path : paths)
        looks.push_back(LookAt(path));

    // Which record each file goes on with. First its own: the record of the same file (device
    // and inode) that still begins as it did, renamed or not. A record that no file of the
    // run is, and whose file is no longer at its path as it was, went with its file: renamed
    // away, compressed after rotation, copied and emptied, moved to another file system. A
    // file that begins as such a record's text did goes on with it: the record that covers
    // the most of its beginning, then the one whose path has the longest start in common
    // with the file's. Every other file is a log of its own, read from its start, whatever
    // its beginning: files that are there side by side are two logs.
    constexpr std::size_t none = std::numeric_limits<std::size_t>::max();
    std::vector<std::size_t> recordOf(paths.size(), none);
    std::vector<std::size_t> claimedBy(records_.size(), none);
    for (std::size_t file = 0; file < paths.size(); ++file)
        for (std::size_t record = 0; record < records_.size(); ++record)
            if (claimedBy[record] == none &&
                SameFile(records_[record].Identity, looks[file].Identity) &&
                BeginsAs(records_[record], looks[file].Head)) {
                recordOf[file] = record;
                claimedBy[record] = file;
                break;
            }
    std::vector<std::optional<bool>> left(records_.size()); // looked at when first needed
    const auto wentWithItsFile = [&](std::size_t record) {
        if (!left[record]) {
            const TFileLook look = LookAt(run.Outcomes()[record].Path);
            left[record] = !SameFile(records_[record].Identity, look.Identity) ||
                           !BeginsAs(records_[record], look.Head);
        }
        return *left[record];
    };
    for (std::size_t file = 0; file < paths.size(); ++file) {
        if (recordOf[file] != none)
            continue;
        const auto sharedStart = [&](std::size_t record) {
            const std::string& known = run.Outcomes()[record].Path;
            return std::mismatch(known.begin(), known.end(), paths[file].begin(), paths[file].end())
                       .first -
                   known.begin();
        };
        std::size_t best = none;
        for (std::size_t record = 0; record < records_.size(); ++record) {
            const TLogRecord& candidate = records_[record];
            if (claimedBy[record] != none || candidate.HeadBytes == 0 ||
                !BeginsAs(candidate, looks[file].Head) || !wentWithItsFile(record))
                continue;
            if (best == none || candidate.HeadBytes > records_[best].HeadBytes ||
                (candidate.HeadBytes == records_[best].HeadBytes &&
                 sharedStart(record) > sharedStart(best)))
                best = record;
        }
        if (best != none) {
            recordOf[file] = best;
            claimedBy[best] = file;
        }
    }
    // A file that is no longer what its record holds is another file now. Under the same
    // name and not found elsewhere, it was written over or cut: what it held past the point
    // read is lost. Under another name, the file of the record went and its inode number was
    // given to a new one.
    for (std::size_t file = 0; file < paths.size(); ++file) {
        if (recordOf[file] != none)
            continue;
        for (std::size_t record = 0; record < records_.size(); ++record) {
            if (!SameFile(records_[record].Identity, looks[file].Identity))
                continue;
            if (claimedBy[record] == none && run.Outcomes()[record].Path == paths[file] &&
                reading.Warn)
                reading.Warn(paths[file] +
                             " shrank or its beginning changed since the last run; it is read "
                             "anew from its start, and lines it held past the point read then "
                             "may be missing.");
            records_[record].Identity = {};
        }
    }

    for (std::size_t file = 0; file < paths.size(); ++file) {
        const std::string& path = paths[file];
        std::size_t record = recordOf[file];
        if (record != none && records_[record].Stopped)
            continue; // nothing after the point where it stopped counts
        const TReadProgress progress = reading.Progress ? reading.Progress(path) : TReadProgress();
        const auto counted = [&] {
            return std::make_pair(run.Info.TotalHits, run.Info.LeftOutLines);
        };
        const auto before = counted();
        TTextPoint from;
        if (record != none) {
            from = records_[record].Reached;
            GoOnInGivenFormat(path, run.LogFormat, from.Format, reading);
        }
        TFileAnalysis part = run.ReadText(path, progress, from);
        if (part.ShortOfResume) {
            if (reading.Warn)
                reading.Warn(path + " is shorter than the text read of it before; it is read "
                                    "anew from its start.");
            records_[record].Identity = {};
            record = none;
            looks[file] = LookAt(path); // its beginning as it is read now
            part = run.ReadText(path, progress, TTextPoint{});
        }
        if (reading.Read)
            reading.Read(path, part);
        if (!part.Reached) {
            // The file could not be read; what it counted, if anything, has no point to go
            // on from.
            if (counted() != before)
                return false;
            continue;
        }
        if (record == none) {
            record = records_.size();
            records_.emplace_back();
            run.Outcomes().push_back({path, {}});
        }
        TLogRecord& kept = records_[record];
        kept.Identity = looks[file].Identity;
        const std::string_view head = std::string_view(looks[file].Head).substr(0, LogHeadBytes);
        kept.HeadBytes = head.size();
        kept.HeadHash = KeyHash(head, HeadSeed);
        kept.Reached = *part.Reached;
        kept.Stopped = part.Stopped;
        AddPart(run.Outcomes()[record], path, part);
    }
    run.Details.Visits.Close(OpenVisitSeconds);
    return true;
}

void TLogState::Save(const std::string& path, const TAnalysisRun& run) const {
    TDataWriter out;
    out.Reserve(loadedBytes_ + loadedBytes_ / 8);
    out.Unsigned(records_.size());
    for (const TLogRecord& record : records_) {
        out.Unsigned(record.Identity.Device);
        out.Unsigned(record.Identity.Inode);
        out.Unsigned(record.Identity.Born);
        out.Unsigned(record.HeadBytes);
        out.Unsigned(record.HeadHash);
        out.Unsigned(record.Reached.Offset);
        out.Unsigned(record.Reached.LineBreaks);
        SaveFormat(out, record.Reached.Format);
        out.Unsigned(record.Stopped ? 1 : 0);
    }
    SaveCounts(out, run);
    ReplaceFileContent(path, WrapRecords(StateRecords, StateFormatVersion, out));
}
