// Partial results: written by one run, merged by another, they give what one run over all
// their lines gives; whatever is not a whole partial result of this format is refused and
// leaves the run as it was.

#include "run/PartialResult.h"

#include "analysis/Countries.h"
#include "analysis/LogReader.h"
#include "core/BinaryData.h"
#include "core/Counts.h"
#include "core/Errors.h"
#include "run/AnalysisRun.h"
#include "run/LogState.h"
#include "support/RunCounts.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <random>

namespace {

std::vector<std::string> FilesOf(const TAnalysisRun& run) {
    std::vector<std::string> files;
    for (const TFileOutcome& outcome : run.Outcomes())
        files.push_back(outcome.Path + " " + std::to_string(outcome.Analysis.CountedLines) + " " +
                        std::to_string(outcome.Analysis.LeftOut.Count) + " " +
                        outcome.Analysis.LogFormat +
                        (outcome.Analysis.LeftOut.First.empty()
                             ? std::string()
                             : " " + outcome.Analysis.LeftOut.First.front().Message));
    return files;
}

class PartialResultTest : public testing::Test {
  protected:
    void SetUp() override {
        // The two real logs cut into pieces, one piece beginning in the middle of a host's
        // visit, beside small logs of the other shapes and one with lines left out.
        const std::string elastic = ReadWholeFile(RealLog("elastic-apache_logs.log"));
        const std::size_t cut = elastic.find('\n', elastic.size() / 3) + 1;
        logs_ = {
            folder_.Write("a.log", elastic.substr(0, cut)),
            folder_.Write("b.log", elastic.substr(cut)),
            RealLog("logparser-hackers-access.log"),
            folder_.Write("vhosts.log",
                          "www.example.com:443 10.0.0.2 - - [18/May/2015:10:00:01 +0000] \"GET "
                          "/ HTTP/1.1\" 200 300 \"-\" \"curl/8\"\n"),
            // Response times in two logs (the other last): the longest is no sum.
            folder_.Write("u_ex.log",
                          "#Fields: date time c-ip cs-uri-stem sc-status sc-bytes time-taken\n"
                          "2015-05-18 10:00:02 83.149.9.216 /x.html 404 15 250\n"),
            folder_.Write("bad.log", "10.0.0.3 - - [18/May/2015:09:00:00 +0000] \"GET /c.html "
                                     "HTTP/1.0\" 200 12ab\n10.0.0.3 - - [18/May/2015:09:00:09 "
                                     "+0000] \"GET /c.html HTTP/1.0\" 200 12\n"),
            folder_.Write("u_ex2.log",
                          "#Fields: date time c-ip cs-uri-stem sc-status sc-bytes time-taken\n"
                          "2015-05-18 10:00:03 83.149.9.216 /x.html 200 15 900\n"
                          "2015-05-18 10:00:04 83.149.9.216 /y.html 200 15 -\n"),
        };
    }

    // The run's choices: those of a run the tests compare with.
    static void Choose(TAnalysisRun& run) { run.Info.SessionMinutes = 30; }

    // One run over `logs`, in their order.
    void ReadAll(TAnalysisRun& run, const std::vector<std::string>& logs) const {
        Choose(run);
        for (const std::string& log : logs)
            run.ReadFile(log);
    }

    // The partial result of one run over `logs`, written to a file.
    std::string SavePartial(const std::string& name, const std::vector<std::string>& logs) const {
        TAnalysisRun run;
        ReadAll(run, logs);
        return folder_.Write(name, PartialResultData(run));
    }

    // A run that merges `partials` in their order, the first bringing the choices.
    static void Merge(TAnalysisRun& run, const std::vector<std::string>& partials) {
        for (std::size_t i = 0; i < partials.size(); ++i)
            MergePartialResult(run, partials[i], i == 0);
    }

    TTempDir folder_;
    std::vector<std::string> logs_;
};

TEST_F(PartialResultTest, MergedInAnyOrderTheyGiveOneRunOverAllTheirLines) {
    TAnalysisRun whole;
    ReadAll(whole, logs_);
    std::vector<std::string> partials;
    for (std::size_t i = 0; i < logs_.size(); ++i)
        partials.push_back(SavePartial("p" + std::to_string(i) + ".qvp", {logs_[i]}));

    TAnalysisRun inOrder;
    Merge(inOrder, partials);
    EXPECT_EQ(Counts(inOrder), Counts(whole));
    EXPECT_EQ(FilesOf(inOrder), FilesOf(whole));
    EXPECT_EQ(inOrder.Json().substr(inOrder.Json().find("\"details\"")),
              whole.Json().substr(whole.Json().find("\"details\"")));

    std::mt19937 random(11);
    for (int shuffle = 0; shuffle < 3; ++shuffle) {
        std::shuffle(partials.begin(), partials.end(), random);
        TAnalysisRun merged;
        Merge(merged, partials);
        EXPECT_EQ(Counts(merged), Counts(whole)) << shuffle;
        std::vector<std::string> files = FilesOf(merged), expected = FilesOf(whole);
        std::sort(files.begin(), files.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(files, expected);
    }

    // Merged results merge on: a tree of merges gives the same.
    TAnalysisRun left, right;
    Merge(left, {partials[0], partials[1], partials[2]});
    Merge(right, {partials[3], partials[4], partials[5], partials[6]});
    const std::string leftFile = folder_.Write("left.qvp", PartialResultData(left));
    const std::string rightFile = folder_.Write("right.qvp", PartialResultData(right));
    TAnalysisRun tree;
    Merge(tree, {rightFile, leftFile});
    EXPECT_EQ(Counts(tree), Counts(whole));
}

TEST_F(PartialResultTest, OnlyWholePartialResultsOfThisFormatAndTheRunsChoicesAreMerged) {
    const std::string good = SavePartial("good.qvp", {logs_[2]});
    const std::string data = ReadWholeFile(good);
    const std::string records = ReadFileData(good);
    const auto rewritten = [&](const std::string& name, std::string text) {
        return folder_.Write(name, GzipCompress(text));
    };
    std::string otherVersion = records;
    otherVersion[PartialRecords.Magic.size()] = PartialFormatVersion + 1;
    std::string otherDigest = records;
    otherDigest.back() = 'X'; // "END" ends the records: now "ENX", no longer its digest's
    TAnalysisRun otherChoices;
    otherChoices.Info.SessionMinutes = 5;
    otherChoices.ReadFile(logs_[3]);
    TAnalysisRun otherFilters;
    Choose(otherFilters);
    otherFilters.Info.Filters = {{"10.0.0.0/8", "*.example"}, true};
    otherFilters.ReadFile(logs_[3]);
    TAnalysisRun otherDatabase;
    Choose(otherDatabase);
    otherDatabase.Info.CountryDatabase = TDatabaseIdentity{"Test-Country", 1700000000};
    otherDatabase.ReadFile(logs_[3]);
    const struct {
        const char* Name;
        std::string Path;
        std::string Message;
    } cases[] = {
        {"missing", (folder_.Path() / "none.qvp").string(), "File not found"},
        {"a log", logs_[3], "is not a partial result of Quorvane."},
        {"empty", folder_.Write("empty.qvp", ""), "is not a partial result of Quorvane."},
        {"gzip of something else", rewritten("other.gz", "QUORVANE STATE\n\x01"),
         "is not a partial result of Quorvane."},
        {"compressed data cut short", folder_.Write("cut.qvp", data.substr(0, data.size() / 2)),
         "ends too soon; it was cut short."},
        {"records cut short", rewritten("short.qvp", records.substr(0, records.size() - 40)),
         "is cut short or damaged"},
        {"records with more after them", rewritten("long.qvp", records + "x"),
         "is cut short or damaged"},
        {"records of another digest", rewritten("digest.qvp", otherDigest),
         "is cut short or damaged (the records do not match their digest)"},
        {"another version", rewritten("next.qvp", otherVersion),
         ("is a partial result of format version " + std::to_string(PartialFormatVersion + 1) +
          "; this Quorvane reads versions " + std::to_string(PartialFormatWithoutDigest) + " to " +
          std::to_string(PartialFormatVersion) + ".")},
        {"other choices", folder_.Write("s5.qvp", PartialResultData(otherChoices)),
         "was counted with other choices"},
        {"other filters", folder_.Write("filtered.qvp", PartialResultData(otherFilters)),
         "was counted with other filters (--exclude-host 10.0.0.0/8 --exclude-host *.example "
         "--ignore-robots) than the results it would join (no filters)"},
        {"another country database", folder_.Write("placed.qvp", PartialResultData(otherDatabase)),
         "was counted with another country database (Test-Country, built 2023-11-14 22:13:20 "
         "UTC) than the results it would join (no country database)"},
    };
    for (const auto& refused : cases) {
        TAnalysisRun run;
        Choose(run);
        MergePartialResult(run, good, false);
        const std::string before = Counts(run);
        try {
            MergePartialResult(run, refused.Path, false);
            ADD_FAILURE() << refused.Name << " was merged";
        } catch (const EInOutError& error) {
            EXPECT_NE(std::string(error.what()).find(refused.Message), std::string::npos)
                << refused.Name << ": " << error.what();
        }
        EXPECT_EQ(Counts(run), before) << refused.Name;
        EXPECT_EQ(run.Outcomes().size(), 1u) << refused.Name;
    }
}

// A line's bytes are a 64-bit number: a download of 3 GB counts in the figures and the tables,
// and a partial result carries it whole.
TEST_F(PartialResultTest, AThreeGigabyteDownloadIsCountedAndMerged) {
    const std::string log = folder_.Write(
        "big.log", "10.0.0.1 - - [18/May/2015:10:00:00 +0000] \"GET /disk.iso HTTP/1.1\" 200 "
                   "3221225472\n10.0.0.1 - - [18/May/2015:10:00:05 +0000] \"GET /disk.iso "
                   "HTTP/1.1\" 206 3221225472\n");
    TAnalysisRun run;
    ReadAll(run, {log});
    EXPECT_EQ(run.Outcomes().front().Analysis.LeftOut.Count, 0u);
    EXPECT_EQ(run.Info.TotalBytes, 6442450944);
    EXPECT_EQ(TopEntries(run.Details.Hosts, 1).front().second.Bytes, 6442450944);

    TAnalysisRun merged;
    Merge(merged, {SavePartial("big.qvp", {log})});
    EXPECT_EQ(Counts(merged), Counts(run));
}

// Merged figures that would pass 2^63 end the run with the message naming the figure, never
// in a wrapped figure.
TEST_F(PartialResultTest, SumsPastTheLargest64BitValueEndTheMerge) {
    TAnalysisRun near;
    ReadAll(near, {logs_[3]});
    near.Info.TotalHits = 5'000'000'000'000'000'000;
    const std::string partial = folder_.Write("near.qvp", PartialResultData(near));
    TAnalysisRun run;
    MergePartialResult(run, partial, true);
    EXPECT_EQ(run.Info.TotalHits, 5'000'000'000'000'000'000);
    try {
        MergePartialResult(run, partial, false);
        ADD_FAILURE() << "merged into " << run.Info.TotalHits << " hits";
    } catch (const ECountOverflow& error) {
        EXPECT_NE(std::string(error.what()).find("The counts passed 9,223,372,036,854,775,807"),
                  std::string::npos);
        EXPECT_NE(std::string(error.what()).find("TotalHits"), std::string::npos) << error.what();
    }
}

// Partial results and states that the program wrote in each format read (tests/data/formats:
// its partial-VERSION.qvp and state-VERSION, made by quorvane-cli's --save-partial and --state
// from tiny.log there, those of the formats before kept as they were written): each holds
// the counts of one run over tiny.log. The newest are of the current formats: a new format
// comes with files of it.
TEST_F(PartialResultTest, PartialResultsAndStatesOfEachFormatAreRead) {
    TAnalysisRun tiny;
    Choose(tiny);
    const std::string log = TestDataFile("formats/tiny.log");
    tiny.ReadFile(log);
    tiny.Outcomes().front().Path = "tiny.log"; // as the program was given it there
    ASSERT_EQ(tiny.Outcomes().front().Analysis.LeftOut.Count, 1u);
    // The files keep the message of the left-out line as the program wrote it then.
    const std::vector<std::string> kept = {
        "tiny.log 3 1 NCSA_LONG '12/o/ ' is not a valid date and time"};
    EXPECT_EQ(FilesOf(tiny),
              std::vector<std::string>{"tiny.log 3 1 NCSA_LONG not in the format combined"});
    // The program counts the countries of the shipped database (tiny.log's private addresses
    // of no country) into the files of the current formats; those before hold none.
    TAnalysisRun placed;
    Choose(placed);
    UseCountryDatabase(std::make_shared<const TCountryDatabase>(ShippedCountryDatabase()));
    placed.ReadFile(log);
    UseCountryDatabase(nullptr);
    placed.Outcomes().front().Path = "tiny.log";
    ASSERT_EQ(placed.Details.Countries.size(), 1u);
    // A file holds the tables of its format; the methods and the tables after them came last,
    // with the pages of the visits, but for the response times, which tiny.log has none of.
    const auto countsHeld = [](TAnalysisRun& run, std::size_t held) {
        const auto tables = run.Details.TrafficTables();
        for (std::size_t table = held; table < tables.size(); ++table)
            tables[table]->Clear();
        return Counts(run);
    };
    constexpr std::size_t withoutMethods = TablesBeforeTimes - MethodTableCount;
    const std::string current = Counts(placed);
    const std::string placedBefore = countsHeld(placed, withoutMethods);
    const std::string tinyBefore = countsHeld(tiny, withoutMethods - 2);
    const auto made = [&](const TRecordsKind& kind, unsigned version) {
        const std::size_t held = TrafficTablesOf(kind, version);
        return held >= TablesBeforeTimes ? current
               : held == withoutMethods  ? placedBefore
                                         : tinyBefore;
    };
    const std::string partial = "formats/partial-" + std::to_string(PartialFormatVersion) + ".qvp";
    const std::string state = "formats/state-" + std::to_string(StateFormatVersion);
    EXPECT_EQ(UnwrapRecords(TestDataFile(partial), PartialRecords, 1 << 20).Version,
              PartialFormatVersion);
    EXPECT_EQ(UnwrapRecords(TestDataFile(state), StateRecords, 1 << 20).Version,
              StateFormatVersion);
    const TDatabaseIdentity shipped{"country ipvAll", 1781725900};
    for (const unsigned version :
         {PartialFormatVersion, PartialFormatWithoutTimes, PartialFormatWithoutMethods,
          PartialFormatWithoutFilters, PartialFormatWithoutCountries, PartialFormatWithoutKey,
          PartialFormatWithoutDigest}) {
        TAnalysisRun run;
        MergePartialResult(run, TestDataFile("formats/partial-" + std::to_string(version) + ".qvp"),
                           true);
        EXPECT_EQ(Counts(run), made(PartialRecords, version)) << version;
        EXPECT_EQ(FilesOf(run), version >= PartialRecords.FiltersSince ? FilesOf(tiny) : kept)
            << version;
    }
    // A partial result of a format that did not name its country database joins results
    // counted with any (its visits, of a format before, without pages).
    TAnalysisRun joined;
    Choose(joined);
    joined.Info.CountryDatabase = shipped;
    MergePartialResult(joined, TestDataFile("formats/partial-5.qvp"), false);
    EXPECT_EQ(Counts(joined), made(PartialRecords, PartialFormatWithoutFilters));
    // A state goes on under whatever database the run has (the one shipped when the state was
    // made, or another): a newer database does not throw its history away.
    for (const TDatabaseIdentity& database : {shipped, TDatabaseIdentity{"Other", 1}}) {
        TAnalysisRun run;
        Choose(run);
        run.Info.CountryDatabase = database;
        TLogState().Load(TestDataFile(state), run);
        EXPECT_EQ(Counts(run), current) << database.Type;
    }
    for (const unsigned version :
         {StateFormatVersion, StateFormatWithoutTimes, StateFormatWithoutMethods,
          StateFormatWithoutFilters, StateFormatWithoutRecordFields,
          StateFormatWithoutRequestFields, StateFormatWithoutCountries, StateFormatWithoutKey,
          StateFormatWithoutDigest}) {
        TAnalysisRun run;
        Choose(run);
        run.Info.CountryDatabase = shipped;
        TLogState().Load(TestDataFile("formats/state-" + std::to_string(version)), run);
        EXPECT_EQ(Counts(run), made(StateRecords, version)) << version;
        EXPECT_EQ(FilesOf(run), version >= StateFormatWithoutRecordFields ? FilesOf(tiny) : kept)
            << version;
    }
}

// Hosts whose entry and exit pages are worked out by hand: page views at one second (the first
// of them in the lines enters, the last leaves), lines out of time order, a visit of an image
// and a style sheet alone (it counts in neither table), and a host's second visit. Line by line
// and in chunks of a line or two at several worker counts, split in two partial results at
// several lines and merged, and read on by an incremental run, they count the same.
TEST(VisitPagesTest, EachVisitEntersByItsFirstPageViewAndLeavesByItsLast) {
    const auto line = [](const std::string& host, const std::string& time,
                         const std::string& path) {
        return host + " - - [10/Oct/2000:" + time + " +0000] \"GET " + path +
               " HTTP/1.0\" 200 100\n";
    };
    const std::vector<std::string> lines = {
        line("a", "10:00:00", "/a1.html"), line("b", "10:20:00", "/b3.html"),
        line("a", "10:00:00", "/a2.html"), line("b", "10:00:00", "/b1.html"),
        line("c", "10:00:00", "/c.png"),   line("a", "10:05:00", "/a.png"),
        line("b", "10:10:00", "/b2.png"),  line("c", "10:01:00", "/c.css"),
        line("a", "10:10:00", "/a3.html"), line("d", "10:30:00", "/d3.html"),
        line("d", "10:00:00", "/d1.html"), line("d", "10:00:00", "/d2.html"),
        line("a", "12:00:00", "/a4.html"), line("a", "12:00:00", "/a5.html")};
    const auto text = [&](std::size_t from, std::size_t to) {
        std::string joined;
        for (std::size_t at = from; at < to; ++at)
            joined += lines[at];
        return joined;
    };
    using TPageCounts = std::map<std::string, std::int64_t>;
    const auto pages = [](const TTrafficTable& table) {
        TPageCounts counts;
        table.ForEach([&](std::string_view page, const TTraffic& traffic) {
            counts[std::string(page)] = traffic.Hits;
        });
        return counts;
    };
    const std::pair<TPageCounts, TPageCounts> expected = {
        {{"/a1.html", 1}, {"/a4.html", 1}, {"/b1.html", 1}, {"/d1.html", 1}},
        {{"/a3.html", 1}, {"/a5.html", 1}, {"/b3.html", 1}, {"/d3.html", 1}}};
    const auto check = [&](const TAnalysisRun& run, const std::string& how) {
        EXPECT_EQ(run.Info.TotalVisits, 5) << how;
        EXPECT_EQ(std::pair(pages(run.Details.EntryPages), pages(run.Details.ExitPages)), expected)
            << how;
    };
    TTempDir folder;
    const std::string whole = folder.Write("access.log", text(0, lines.size()));
    for (const unsigned threads : {1u, 2u, 16u})
        for (const std::size_t chunkBytes : {std::size_t{1} << 20, std::size_t{100}}) {
            TAnalysisRun run;
            run.Info.SessionMinutes = 30;
            TReadOptions options;
            options.Tables = &run.Details;
            options.Threads = threads;
            options.ChunkBytes = chunkBytes;
            EXPECT_FALSE(AnalyseLogFile(run.Info, whole, options).Error);
            check(run, std::to_string(threads) + " workers, chunks of " +
                           std::to_string(chunkBytes) + " bytes");
        }
    for (const std::size_t split : {1, 2, 7, 11}) {
        std::vector<std::string> partials;
        for (const auto& [from, to] : {std::pair(std::size_t{0}, split), {split, lines.size()}}) {
            TAnalysisRun half;
            half.Info.SessionMinutes = 30;
            half.ReadFile(folder.Write("half.log", text(from, to)));
            partials.push_back(
                folder.Write("half" + std::to_string(from) + ".qvp", PartialResultData(half)));
        }
        TAnalysisRun merged;
        for (const std::string& partial : partials)
            MergePartialResult(merged, partial, partial == partials.front());
        check(merged, "partial results split at line " + std::to_string(split));

        const std::string log = (folder.Path() / ("on" + std::to_string(split) + ".log")).string();
        const std::string state = log + ".state";
        for (const std::size_t end : {split, lines.size()}) {
            std::ofstream(log, std::ios::binary | std::ios::trunc) << text(0, end);
            TAnalysisRun run;
            run.Info.SessionMinutes = 30;
            TLogState reading;
            reading.Load(state, run);
            EXPECT_EQ(run.Admit(log), TAdmission::Added);
            EXPECT_TRUE(reading.ReadFiles(run, {}));
            reading.Save(state, run);
            if (end == lines.size())
                check(run, "an incremental run after line " + std::to_string(split));
        }
    }
}

// Whatever bytes a damaged partial result holds, merging it ends in a message, never in a
// crash, a hang or memory taken without end; the sanitizer build watches every read. The
// damaged records come with their own digest, as a writer that went wrong would give them.
TEST_F(PartialResultTest, DamagedRecordsAreRefusedWhateverTheyHold) {
    const std::string records =
        UnwrapRecords(SavePartial("good.qvp", {logs_[3], logs_[5]}), PartialRecords, 1 << 30).Data;
    std::mt19937 random(5);
    for (int damage = 0; damage < 300; ++damage) {
        std::string bytes = records;
        for (int flips = 0; flips < 1 + damage % 3; ++flips)
            bytes[random() % bytes.size()] = static_cast<char>(random());
        TDataWriter damaged;
        damaged.Raw(bytes);
        const std::string path = folder_.Write(
            "damaged.qvp", WrapRecords(PartialRecords, PartialFormatVersion, damaged));
        TAnalysisRun run;
        Choose(run);
        try {
            MergePartialResult(run, path, true);
        } catch (const EInOutError&) {
        }
    }
}

} // namespace
