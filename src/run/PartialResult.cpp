/*
 * Turns what a run has counted into one framed string of bytes, and folds such bytes back into
 * another run. Saving goes through SaveCounts and then WrapRecords, which puts the header in
 * front; reading goes the other way, UnwrapRecords checking the header and the digest before
 * MergeCounts parses the records. The records carry no field names, so each Save function and its
 * Load twin must go through the same fields in the same order. The format version reaches the
 * parsers only as a number of traffic tables and a flag for the filters. Parsing fills local
 * objects first, and the run is changed only once the whole of the records has been read.
 */
#include "run/PartialResult.h"

#include "analysis/Countries.h"
#include "analysis/KeyHash.h"
#include "analysis/LineFilters.h"
#include "analysis/LogReader.h"
#include "analysis/MemoryBudget.h"
#include "analysis/Statistics.h"
#include "core/BinaryData.h"
#include "core/Errors.h"
#include "core/Figures.h"
#include "run/AnalysisRun.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Compared after the last record, it shows a reader that fell out of step with the writer even
// where each value it read was in range.
constexpr std::string_view EndMark = "END";
// The digest's hashes, the same in every process.
constexpr std::uint64_t DigestSeeds[] = {0x3C6EF372FE94F82BULL, 0xA54FF53A5F1D36F1ULL};

void SaveChoices(TDataWriter& out, const TAnalysisStruct& info, bool withFilters) {
    out.Signed(info.TimeShiftSeconds);
    out.Signed(info.SessionMinutes);
    // No range and a range with neither end given are written alike, as flags 0, and both come
    // back as no range.
    const std::optional<std::int64_t> from = info.Range ? info.Range->From : std::nullopt;
    const std::optional<std::int64_t> to = info.Range ? info.Range->To : std::nullopt;
    out.Unsigned((from ? 1u : 0u) | (to ? 2u : 0u));
    if (from)
        out.Signed(*from);
    if (to)
        out.Signed(*to);
    if (!withFilters)
        return;
    const TLineFilters& filters = info.Filters;
    out.Unsigned(filters.ExcludedHosts.size());
    for (const std::string& host : filters.ExcludedHosts)
        out.Text(host);
    // Both set give 3, the highest value LoadFilters accepts.
    out.Unsigned((filters.IgnoreRobots ? 1u : 0u) | (filters.Anonymize ? 2u : 0u));
    out.Unsigned(info.CountryDatabase ? 1 : 0);
    if (info.CountryDatabase) {
        out.Text(info.CountryDatabase->Type);
        out.Unsigned(info.CountryDatabase->BuildEpoch);
    }
}

// Records of a format before the filters: none, and no country database known.
void LoadFilters(TDataReader& in, TAnalysisStruct& info, bool withFilters) {
    // Cleared before the early return, so that records without filters leave none behind, whatever
    // `info` held.
    info.Filters = {};
    info.CountryDatabase.reset();
    if (!withFilters)
        return;
    const std::size_t hosts = in.Count();
    for (std::size_t host = 0; host < hosts; ++host) {
        info.Filters.ExcludedHosts.emplace_back(in.Text());
        // Tested as a list of the one item just read, so that a bad host stops the load before any
        // later field is parsed.
        if (UnreadableHostItem({info.Filters.ExcludedHosts.back()}))
            throw EDataError("an excluded host cannot be read");
    }
    const std::uint64_t flags = in.UpTo(3);
    info.Filters.IgnoreRobots = (flags & 1) != 0;
    info.Filters.Anonymize = (flags & 2) != 0;
    if (in.UpTo(1) == 1) {
        info.CountryDatabase.emplace();
        info.CountryDatabase->Type = in.Text();
        info.CountryDatabase->BuildEpoch = in.Unsigned();
    }
}

void LoadChoices(TDataReader& in, TAnalysisStruct& info, bool withFilters) {
    info.TimeShiftSeconds = in.Signed();
    const std::int64_t minutes = in.Signed();
    // Checked while still 64 bits wide: 2147483648 would otherwise become -2147483648 in the cast
    // below.
    if (minutes < 0 || minutes > std::numeric_limits<std::int32_t>::max())
        throw EDataError("the session minutes are out of range");
    info.SessionMinutes = static_cast<std::int32_t>(minutes);
    // The flags tell which ends follow: 2 means one number, the `To`; 3 means two, `From` first.
    const std::uint64_t range = in.UpTo(3);
    info.Range.reset();
    if (range != 0) {
        info.Range.emplace();
        if ((range & 1) != 0)
            info.Range->From = in.Signed();
        if ((range & 2) != 0)
            info.Range->To = in.Signed();
    }
    LoadFilters(in, info, withFilters);
}

// Compares the ends and not the optional ranges, since the records cannot tell a missing range
// from one without ends. The filters and the database are left to ChoicesApart, which has a text
// of its own for each.
bool SameChoices(const TAnalysisStruct& a, const TAnalysisStruct& b) {
    const auto from = [](const TAnalysisStruct& info) {
        return info.Range ? info.Range->From : std::nullopt;
    };
    const auto to = [](const TAnalysisStruct& info) {
        return info.Range ? info.Range->To : std::nullopt;
    };
    return a.TimeShiftSeconds == b.TimeShiftSeconds && a.SessionMinutes == b.SessionMinutes &&
           from(a) == from(b) && to(a) == to(b);
}

// What of the choices of `file`, counted with `counted`, keeps it from joining `run`'s results;
// none when nothing does.
std::optional<std::string> ChoicesApart(const std::string& file, const TAnalysisStruct& counted,
                                        const TAnalysisStruct& run, bool sameDatabase) {
    // The first difference found is the one told, so the order of these tests decides which text
    // the user sees.
    if (!SameChoices(counted, run))
        return "\"" + file +
               "\" was counted with other choices (time zone, session minutes or report range) "
               "than the results it would join; they cannot be put together.";
    // Records from before the filters come with empty ones, so they join only a run that has no
    // filters either.
    if (counted.Filters != run.Filters)
        return "\"" + file + "\" was counted with other filters (" + FiltersText(counted.Filters) +
               ") than the results it would join (" + FiltersText(run.Filters) +
               "); they cannot be put together.";
    // A file counted without a database also differs from a run with one, as an empty optional is
    // unequal to a filled one.
    if (sameDatabase && counted.CountryDatabase != run.CountryDatabase)
        return "\"" + file + "\" was counted with another country database (" +
               DatabaseText(counted.CountryDatabase) + ") than the results it would join (" +
               DatabaseText(run.CountryDatabase) +
               "); they cannot be put together: count its logs again with the same database.";
    return std::nullopt;
}

// The eight bytes of `word`, the lowest first.
std::string LittleEndian(std::uint64_t word) {
    // Shifting gives the same bytes whatever the machine's byte order: 0x0102 becomes 02, 01 and
    // six zeros.
    std::string bytes;
    for (int byte = 0; byte < 8; ++byte)
        bytes.push_back(static_cast<char>(word >> (8 * byte)));
    return bytes;
}

// Whether records of `trafficTables` tables, `withFilters` or not, hold the figure: the
// response times came with the table of them.
bool Held(const TFigure& figure, std::size_t trafficTables, bool withFilters) {
    // Saving and loading both ask this, so they skip the same figures. The number of tables stands
    // in for the format version where the response times are concerned.
    return figure.Merge != TFigureMerge::Derived && (!figure.OfFilters || withFilters) &&
           (!figure.OfTimes || trafficTables > TablesBeforeTimes);
}

// The figures that are counted, not derived, in the order of RunFigures: the times as
// doubles, the counts as unsigned numbers.
void SaveResults(TDataWriter& out, const TAnalysisStruct& info, std::size_t trafficTables,
                 bool withFilters) {
    for (const TFigure& figure : RunFigures()) {
        // A skipped figure leaves no trace in the records. Adding, removing or moving a counted
        // figure in RunFigures therefore changes the format.
        if (!Held(figure, trafficTables, withFilters))
            continue;
        // A figure points to either an integer or a real member of the run's figures; `Real` is
        // used only when `Number` is null, so one of the two must be set.
        if (figure.Number != nullptr)
            out.Unsigned(static_cast<std::uint64_t>(info.*figure.Number));
        else
            out.Double(info.*figure.Real);
    }
}

void LoadResults(TDataReader& in, TAnalysisStruct& info, std::size_t trafficTables,
                 bool withFilters) {
    for (const TFigure& figure : RunFigures()) {
        // A figure the records do not hold keeps the value `info` came with.
        if (!Held(figure, trafficTables, withFilters))
            continue;
        if (figure.Number != nullptr) {
            // The limit keeps the cast from turning a large unsigned number into a negative count.
            info.*figure.Number = static_cast<std::int64_t>(
                in.UpTo(static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())));
        } else {
            // 0 (none) or a day of the years 1 to 9999.
            const TDateTime time = in.Double();
            // Written as a negated range test so that a NaN, for which both comparisons are false,
            // is refused too.
            if (!(time >= -693593.0 && time <= 2958466.0))
                throw EDataError("a time is out of range");
            info.*figure.Real = time;
        }
    }
}

void SaveOutcome(TDataWriter& out, const TFileOutcome& outcome) {
    const TFileAnalysis& analysis = outcome.Analysis;
    out.Text(outcome.Path);
    out.Unsigned(analysis.CountedLines);
    out.Text(analysis.LogFormat);
    // The total comes before the number of lines listed, because the reader checks the second
    // against the first: the list may be shorter than the total.
    out.Unsigned(analysis.LeftOut.Count);
    out.Unsigned(analysis.LeftOut.First.size());
    for (const TLeftOutLine& line : analysis.LeftOut.First) {
        out.Unsigned(line.Number);
        out.Text(line.Message);
        out.Text(line.Text);
    }
    out.Unsigned(analysis.Error ? 1 : 0);
    if (analysis.Error)
        out.Text(*analysis.Error);
}

TFileOutcome LoadOutcome(TDataReader& in) {
    TFileOutcome outcome;
    TFileAnalysis& analysis = outcome.Analysis;
    outcome.Path = in.Text();
    // Counts of lines, which a run gives as 64-bit signed numbers.
    constexpr auto most = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    analysis.CountedLines = in.UpTo(most);
    analysis.LogFormat = in.Text();
    analysis.LeftOut.Count = in.UpTo(most);
    // The 3 matches the fields of a listed line: its number, message and text.
    const std::size_t listed = in.Count(3);
    // A total of 2 with 3 lines listed is refused, as is any list longer than ListedLeftOutLines.
    if (listed > ListedLeftOutLines || listed > analysis.LeftOut.Count)
        throw EDataError("a file lists too many lines left out");
    // The first lines left out are listed whenever there are any: their message names the
    // first.
    if (listed == 0 && analysis.LeftOut.Count != 0)
        throw EDataError("a file tells of lines left out but lists none");
    for (std::size_t i = 0; i < listed; ++i) {
        TLeftOutLine line;
        line.Number = in.Unsigned();
        line.Message = in.Text();
        line.Text = in.Text();
        analysis.LeftOut.First.push_back(std::move(line));
    }
    if (in.UpTo(1) == 1)
        analysis.Error = std::string(in.Text());
    return outcome;
}

} // namespace

// `trafficTables` and `withFilters` choose the layout. They must be what a reader will work out
// from the version put in the header, or it will take one field for another.
void SaveCounts(TDataWriter& out, const TAnalysisRun& run, std::size_t trafficTables,
                bool withFilters) {
    SaveChoices(out, run.Info, withFilters);
    SaveResults(out, run.Info, trafficTables, withFilters);
    run.Details.Save(out, trafficTables);
    out.Unsigned(run.Outcomes().size());
    for (const TFileOutcome& outcome : run.Outcomes())
        SaveOutcome(out, outcome);
    out.Raw(EndMark);
}

std::size_t TrafficTablesOf(const TRecordsKind& kind, unsigned version) {
    // The response times are the last table; the methods and the tables after them (the entry
    // and exit pages and the referring sites among them) the ones before it, the countries and
    // continents the two before those.
    if (version >= kind.TimesSince)
        return TrafficTableCount;
    if (version >= kind.MethodsSince)
        return TablesBeforeTimes;
    // Tables are dropped from the end, newest first. For partial results, version 8 gives 27,
    // version 7 gives 26, versions 6 and 5 give 15, and version 4 and older give 13.
    return TablesBeforeTimes - MethodTableCount - (version >= kind.CountriesSince ? 0 : 2);
}

// `databaseWas` is filled before the checks, so it is set even when the records are refused
// afterwards. Records that name no database put the run's own there, which makes them look no
// different from it.
bool MergeCounts(TDataReader& in, TAnalysisRun& run, bool takeChoices, const std::string& path,
                 std::uint64_t fingerprint, std::size_t trafficTables, bool withFilters,
                 const std::string& sampledLike, std::optional<TDatabaseIdentity>* databaseWas) {
    // Everything is read before anything of the run changes.
    TAnalysisStruct part;
    LoadChoices(in, part, withFilters);
    // Records of a format that did not name their country database join under any.
    if (databaseWas != nullptr && withFilters)
        *databaseWas = part.CountryDatabase;
    else if (databaseWas != nullptr)
        *databaseWas = run.Info.CountryDatabase;
    // Tested before the tables are read, so that a file with other choices is refused early. A
    // caller that passes `databaseWas` gets the database to judge for itself, so a difference
    // there does not refuse the file.
    if (!takeChoices)
        if (const std::optional<std::string> apart =
                ChoicesApart(path, part, run.Info, withFilters && databaseWas == nullptr))
            throw EInOutError(*apart);
    LoadResults(in, part, trafficTables, withFilters);
    // What is read takes a budget of its own: the run's, less the text it is read from, so that
    // reading a file never holds more than the budget.
    TMemoryBudget reading(run.Budget.Limit() - std::min(run.Budget.Limit(), in.Size()));
    TDetailTables tables;
    tables.SetBudget(&reading);
    try {
        // The first argument tells whether the samples were drawn under this run's key.
        tables.Load(in, fingerprint == SampleKeyFingerprint(CurrentSampleKey()), trafficTables);
    } catch (const EOtherSampleKey&) {
        // The fixed key is tested first, since copying a key cannot help there. Otherwise the text
        // depends on whether an earlier file with a sample is known to compare with.
        throw EInOutError(
            "\"" + path + "\"" +
            (fingerprint == SampleKeyFingerprint(FixedSampleKey)
                 ? " was sampled by an older Quorvane, without a SampleKey; its estimates merge "
                   "with no others: count its logs again."
             : sampledLike.empty()
                 ? " was sampled under another SampleKey than this run's; copy the key of the "
                   "server that made it into the settings (qlx.ini) of this one."
                 : " and \"" + sampledLike +
                       "\" were sampled under another SampleKey; copy the key of \"" + sampledLike +
                       "\"'s server to the one that made \"" + path + "\", and make it again."));
    }
    // The 6 matches the fields each outcome has at least: path, counted lines, format, lines left
    // out, lines listed and the error flag.
    const std::size_t files = in.Count(6);
    // An outcome takes more memory than its few bytes of text, so the count is held against the
    // budget before the vector makes room for it.
    if (!reading.Holds(files, sizeof(TFileOutcome)))
        throw EDataPastBudget();
    std::vector<TFileOutcome> outcomes(files);
    for (TFileOutcome& outcome : outcomes)
        outcome = LoadOutcome(in);
    // The last check of the records; the run is changed only below it.
    if (in.Raw(EndMark.size()) != EndMark || !in.AtEnd())
        throw EDataError("the data does not end where its records do");

    if (takeChoices) {
        run.Info.TimeShiftSeconds = part.TimeShiftSeconds;
        run.Info.SessionMinutes = part.SessionMinutes;
        run.Info.Range = part.Range;
        // Taken from older records too, as no filters, whereas the run keeps its own database when
        // the records could not name one.
        run.Info.Filters = part.Filters;
        if (withFilters)
            run.Info.CountryDatabase = part.CountryDatabase;
    }
    MergeResults(run.Info, part);
    // `reading` ends with this function, so the tables must be moved to the run's budget before
    // they are joined.
    tables.SetBudget(&run.Budget);
    run.Details.SetBudget(&run.Budget);
    // Asked before the tables are moved away in the next step.
    const bool sampled = tables.Sampled();
    // The gap is worked out after the choices were taken, so it fits the file's visits as well:
    // the session minutes are the file's own or were found equal.
    run.Details.Absorb(std::move(tables), VisitGapSeconds(run.Info.SessionMinutes));
    for (TFileOutcome& outcome : outcomes)
        run.Outcomes().push_back(std::move(outcome));
    // Comes last because it works on the merged figures and tables.
    SummariseRun(run.Info, &run.Details);
    return sampled;
}

std::string RecordsDigest(std::string_view records) {
    std::string digest;
    // The seeds and their order belong to the format: with others, files already written would no
    // longer match their digest.
    for (const std::uint64_t seed : DigestSeeds)
        digest += LittleEndian(KeyHash(records, seed));
    return digest;
}

// `version` shapes the header alone; the caller must have written `records` in the layout of that
// version.
std::string WrapRecords(const TRecordsKind& kind, unsigned version, const TDataWriter& records) {
    TDataWriter header;
    header.Raw(kind.Magic);
    header.Unsigned(version);
    if (version >= kind.DigestSince) {
        // The length is that of the records before compression and leaves out the header, as
        // UnwrapRecords counts it.
        header.Unsigned(records.Data().size());
        header.Raw(RecordsDigest(records.Data()));
    }
    if (version >= kind.KeySince)
        header.Raw(LittleEndian(SampleKeyFingerprint(CurrentSampleKey())));
    if (!kind.Plain)
        return GzipCompress({header.Data(), records.Data()});
    std::string file;
    file.reserve(header.Data().size() + records.Data().size());
    return file.append(header.Data()).append(records.Data());
}

TRecords UnwrapRecords(const std::string& path, const TRecordsKind& kind, std::size_t most) {
    const std::string what(kind.What);
    // Puts the path in front of errors from reading the file.
    const auto reading = [&](const auto& read) {
        try {
            read();
        } catch (const EInOutError& error) {
            throw EInOutError("Cannot read the " + what + " \"" + path + "\": " + error.what());
        }
    };
    std::unique_ptr<TFileData> file;
    // The header first: the magic, a version and a length of ten bytes at most each, the
    // digest, the key's fingerprint.
    reading([&] {
        file = std::make_unique<TFileData>(path);
        // With short numbers this reaches into the records already, which does no harm: the
        // header's end is taken from what was parsed, not from this sum.
        file->ReadTo(kind.Magic.size() + 10 + 10 + 16 + 8);
    });
    // A view into the file's own text. The header's fields are copied out before more is read, and
    // afterwards only the reader's position is used.
    const std::string_view header = file->Data();
    if (!header.starts_with(kind.Magic))
        throw EInOutError("\"" + path + "\" is not a " + what + " of Quorvane.");
    TDataReader in(header.substr(kind.Magic.size()));
    // A version that cannot be read stays 0 and is reported below as an unsupported one.
    std::uint64_t version = 0;
    try {
        version = in.Unsigned();
    } catch (const EDataError&) {
    }
    if (version < kind.Oldest || version > kind.Newest)
        throw EInOutError("\"" + path + "\" is a " + what + " of format version " +
                          std::to_string(version) + "; this Quorvane reads " +
                          (kind.Oldest == kind.Newest
                               ? "version "
                               : "versions " + std::to_string(kind.Oldest) + " to ") +
                          std::to_string(kind.Newest) + ".");
    // Stays empty for versions without a digest, which turns off the comparison at the end.
    std::string written;
    std::uint64_t fingerprint = SampleKeyFingerprint(FixedSampleKey);
    if (version >= kind.DigestSince) {
        // As long as the header says, read at once; a byte more tells records that go on.
        const std::uint64_t length = in.Unsigned();
        written = in.Raw(16);
        if (version >= kind.KeySince) {
            const std::string_view bytes = in.Raw(8);
            fingerprint = 0;
            // Undoes LittleEndian, highest byte first: 02, 01 and six zeros give 0x0102. Without
            // the cast, a byte from 0x80 up could be negative and fill the higher bits with ones.
            for (int byte = 7; byte >= 0; --byte)
                fingerprint = fingerprint << 8 | static_cast<unsigned char>(bytes[byte]);
        }
        // Refused before the length goes into the sum below, which an enormous one could wrap
        // round.
        if (length > most)
            throw EDataPastBudget();
        // With a magic of 17 bytes, numbers of 1 and 2 bytes, a digest of 16, a key of 8 and 300
        // bytes of records, this is 17 + 27 + 300 = 344, and 345 are asked for.
        const std::size_t whole = kind.Magic.size() + in.Position() + length;
        reading([&] { file->ReadTo(whole + 1); });
        if (file->Data().size() != whole)
            throw EDataError("the records are not as long as the header says");
    } else {
        // Without a length in the header, the budget alone limits how far to read.
        reading([&] { file->ReadToEnd(kind.Magic.size() + in.Position() + most); });
    }
    const std::size_t records = kind.Magic.size() + in.Position();
    std::string data = file->Take();
    data.erase(0, records);
    // Worked out for every version, since MergePartialResult also tells repeated files of the
    // oldest format by it.
    std::string digest = RecordsDigest(data);
    if (!written.empty() && written != digest)
        throw EDataError("the records do not match their digest");
    return {static_cast<unsigned>(version), std::move(data), std::move(digest), fingerprint};
}

std::string PartialResultData(const TAnalysisRun& run) {
    TDataWriter records;
    // The default arguments write the newest layout, which is the one PartialFormatVersion stands
    // for.
    SaveCounts(records, run);
    return WrapRecords(PartialRecords, PartialFormatVersion, records);
}

std::string RefusedText(const std::string& file, const EDataError& error, std::size_t budget,
                        const std::string& damaged) {
    // Tells the two refusals apart by the error's type. The shift turns bytes into MB: 536870912
    // gives 512.
    if (dynamic_cast<const EDataPastBudget*>(&error) != nullptr)
        return file + " holds more than the " + std::to_string(budget >> 20) +
               " MB the run may take (--memory); it was not read.";
    return file + " is cut short or damaged (" + error.what() + "); " + damaged;
}

void MergePartialResult(TAnalysisRun& run, const std::string& path, bool takeChoices,
                        TMergedPartials* merged) {
    try {
        const TRecords records = UnwrapRecords(path, PartialRecords, run.Budget.Limit());
        // Looked up before anything is merged, and by the records rather than the path, so a copy
        // under another name is found as well.
        if (merged != nullptr)
            if (const auto before = merged->ByDigest.find(records.Digest);
                before != merged->ByDigest.end())
                throw EInOutError("\"" + path + "\" holds the same partial result as \"" +
                                  before->second + "\"; it is merged once.");
        TDataReader in(records.Data);
        const bool sampled = MergeCounts(in, run, takeChoices, path, records.SampleKey,
                                         TrafficTablesOf(PartialRecords, records.Version),
                                         records.Version >= PartialRecords.FiltersSince,
                                         merged != nullptr ? merged->Sampled : std::string());
        // Noted only after the merge went through, so a refused file does not count as merged.
        // `Sampled` keeps the first path, which later refusals name.
        if (merged != nullptr) {
            merged->ByDigest.emplace(records.Digest, path);
            if (sampled && merged->Sampled.empty())
                merged->Sampled = path;
        }
    } catch (const EDataError& error) {
        // Only data errors are worded here; the other refusals above carry their text for the user
        // already.
        throw EInOutError(RefusedText("\"" + path + "\"", error, run.Budget.Limit(),
                                      "it is no whole partial result."));
    }
}
