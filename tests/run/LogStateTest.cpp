// Incremental runs: a state that remembers how far each log was read lets each run read only
// what was added, across appends and every kind of rotation, so that the runs together count
// what one run over the whole text counts, no line twice and none missed.

#include "run/LogState.h"

#include "analysis/formats/LogFormats.h"
#include "core/BinaryData.h"
#include "core/Errors.h"
#include "run/AnalysisRun.h"
#include "run/PartialResult.h"
#include "support/RunCounts.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

namespace fs = std::filesystem;

namespace {
class LogStateTest : public testing::Test {
  protected:
    void SetUp() override {
        const std::string text = ReadWholeFile(RealLog("elastic-apache_logs.log"));
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t end = text.find('\n', at) + 1;
            lines_.push_back(text.substr(at, end - at));
            at = end;
        }
    }

    // Lines [from, to) of the real log.
    std::string Lines(std::size_t from, std::size_t to) const {
        std::string text;
        for (std::size_t line = from; line < to; ++line)
            text += lines_[line];
        return text;
    }
    std::string Log(const std::string& name) const { return (folder_.Path() / name).string(); }
    void Append(const std::string& name, const std::string& text) const {
        std::ofstream(Log(name), std::ios::binary | std::ios::app) << text;
    }

    // Compresses the log `from` into `to`, and removes it.
    void Compress(const std::string& from, const std::string& to) const {
        std::ofstream(Log(to), std::ios::binary) << Gzip(ReadWholeFile(Log(from)));
        fs::remove(Log(from));
    }

    // One incremental run over the logs `names`, or else over the files named access.log*,
    // in a shell's order; its warnings.
    std::vector<std::string> RunWithState(TAnalysisRun& run, std::vector<std::string> names = {},
                                          TStateReading reading = {}) const {
        run.Info.SessionMinutes = 30;
        TLogState state;
        state.Load(Log("state"), run);
        if (names.empty())
            for (const auto& entry : fs::directory_iterator(folder_.Path()))
                if (entry.path().filename().string().starts_with("access.log"))
                    names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        for (const std::string& name : names)
            EXPECT_EQ(run.Admit(Log(name)), TAdmission::Added) << name;
        std::vector<std::string> warnings;
        reading.Warn = [&](const std::string& message) { warnings.push_back(message); };
        EXPECT_TRUE(state.ReadFiles(run, reading));
        state.Save(Log("state"), run);
        return warnings;
    }
    std::vector<std::string> RunWithState() const {
        TAnalysisRun run;
        return RunWithState(run);
    }

    // An empty folder, then a log of the first `lines` lines read into a new state.
    void StartOver(std::size_t lines) const {
        for (const auto& entry : fs::directory_iterator(folder_.Path()))
            fs::remove(entry.path());
        Append("access.log", Lines(0, lines));
        RunWithState();
    }

    // What one run over `text` counts.
    void OneRun(const std::string& text, TAnalysisRun& run) const {
        const std::string whole = folder_.Write("whole.txt", text);
        run.Info.SessionMinutes = 30;
        run.ReadFile(whole);
        fs::remove(whole);
    }
    std::string OneRunCounts(const std::string& text, bool visitPages = true) const {
        TAnalysisRun run;
        OneRun(text, run);
        return Counts(run, visitPages);
    }
    // What one run over all the lines counts; without the entry and exit pages, which the
    // visits of a state of a format before do not have.
    std::string WholeCounts(bool visitPages = true) const {
        return OneRunCounts(Lines(0, lines_.size()), visitPages);
    }

    TTempDir folder_;
    std::vector<std::string> lines_; // 10,000
};

TEST_F(LogStateTest, ALogAppendedToInStepsCountsAsOneRunOverTheWhole) {
    // Each step ends in the middle of a line, which the next one finishes.
    const std::string text = Lines(0, lines_.size());
    std::size_t written = 0;
    for (const std::size_t upTo : {std::size_t{70001}, text.size() / 2 + 13, text.size()}) {
        Append("access.log", text.substr(written, upTo - written));
        written = upTo;
        EXPECT_TRUE(RunWithState().empty());
    }
    TAnalysisRun last;
    RunWithState(last);
    EXPECT_EQ(Counts(last), WholeCounts());
    ASSERT_EQ(last.Outcomes().size(), 1u);
    EXPECT_EQ(last.Outcomes()[0].Analysis.CountedLines, lines_.size());
}

// Each rotation between two runs; the log is written on between them, and the lines written
// before a rotation and after the run before it are in the rotated file only.
TEST_F(LogStateTest, EveryKindOfRotationIsFollowed) {
    const struct {
        const char* Name;
        std::function<void()> Rotate;
    } rotations[] = {
        {"renamed", [&] { fs::rename(Log("access.log"), Log("access.log.1")); }},
        {"renamed and compressed",
         [&] {
             fs::rename(Log("access.log"), Log("access.log.1"));
             Compress("access.log.1", "access.log.1.gz");
         }},
        {"copied and emptied",
         [&] {
             if (fs::exists(Log("access.log.1")))
                 fs::rename(Log("access.log.1"), Log("access.log.2"));
             fs::copy_file(Log("access.log"), Log("access.log.1"));
             fs::resize_file(Log("access.log"), 0);
         }},
        {"moved to the next name, the one before compressed",
         [&] {
             if (fs::exists(Log("access.log.1")))
                 Compress("access.log.1", "access.log.2.gz");
             fs::rename(Log("access.log"), Log("access.log.1"));
         }},
    };
    for (const auto& rotation : rotations) {
        SCOPED_TRACE(rotation.Name);
        StartOver(2000);
        std::size_t line = 2000;
        for (const std::size_t upTo : {3000, 5000, 8000}) {
            Append("access.log", Lines(line, line + 500)); // after the run, before the rotation
            rotation.Rotate();
            Append("access.log", Lines(line + 500, upTo));
            line = upTo;
            EXPECT_EQ(RunWithState(), std::vector<std::string>{});
        }
        Append("access.log", Lines(line, lines_.size()));
        TAnalysisRun last;
        EXPECT_TRUE(RunWithState(last).empty());
        EXPECT_EQ(Counts(last), WholeCounts());
        std::uint64_t counted = 0;
        for (const TFileOutcome& outcome : last.Outcomes())
            counted += outcome.Analysis.CountedLines;
        EXPECT_EQ(counted, lines_.size());
    }
}

// A log cut or written over since the last run is read anew from its start, with a warning;
// the run after goes on from where that reading ended.
TEST_F(LogStateTest, AChangedOrShortenedLogIsReadAnew) {
    const struct {
        const char* Name;
        int Lines; // what it holds after the change
        std::function<void()> Change;
        const char* Warning;
    } changes[] = {
        {"written over with other lines", 500,
         [&] {
             std::ofstream(Log("access.log"), std::ios::binary | std::ios::trunc)
                 << Lines(5000, 5500);
         },
         "shrank or its beginning changed"},
        {"cut short, its beginning as it was", 400,
         [&] { fs::resize_file(Log("access.log"), Lines(0, 400).size()); },
         "is shorter than the text read of it before; it is read anew from its start."},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.Name);
        StartOver(1000);
        change.Change();
        TAnalysisRun run;
        const std::vector<std::string> warnings = RunWithState(run);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find(change.Warning), std::string::npos) << warnings[0];
        EXPECT_EQ(run.Info.TotalHits, 1000 + change.Lines);
        TAnalysisRun after;
        EXPECT_TRUE(RunWithState(after).empty());
        EXPECT_EQ(after.Info.TotalHits, 1000 + change.Lines);
    }
}

// A log read before in one format and now given another (the server's configuration changed)
// goes on in the one given, which is said once; its lines read before stay counted.
TEST_F(LogStateTest, ALogGoesOnInTheFormatGivenNow) {
    const TLogFormat common = std::get<TLogFormat>(LogFormatNamed("common"));
    StartOver(100); // combined, as detected
    std::string written;
    for (int i = 0; i < 50; ++i)
        written += "10.0.0." + std::to_string(i) +
                   " - - [17/May/2015:11:00:00 +0000] \"GET /c.html HTTP/1.1\" 200 5\n";
    Append("access.log", written);
    TAnalysisRun run;
    run.LogFormat = common;
    const std::vector<std::string> warnings = RunWithState(run);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("was read in the format combined before; its new lines are read "
                               "in the format common, as given now."),
              std::string::npos)
        << warnings[0];
    EXPECT_EQ(run.Info.TotalHits, 150);
    EXPECT_EQ(run.Info.LeftOutLines, 0);
    // Once read in it, the log goes on in it without a word.
    Append("access.log", written);
    TAnalysisRun again;
    again.LogFormat = common;
    EXPECT_TRUE(RunWithState(again).empty());
    EXPECT_EQ(again.Info.TotalHits, 200);
}

// The logs of servers behind one balancer begin alike, with the same checks at the same
// seconds: each is a log of its own, counted in full in one run and in every run after,
// through appends, a server that joins later, and a rotation that compresses them all, which
// leaves only the name to tell them apart by.
TEST_F(LogStateTest, LogsThatBeginAlikeAreEachCountedInFull) {
    constexpr std::size_t servers = 5;
    const auto name = [](std::size_t server) { return "access.log-web" + std::to_string(server); };
    const std::string shared = Lines(0, 40);
    ASSERT_GT(shared.size(), LogHeadBytes);
    std::string all; // the text of every log, one after the other
    std::size_t line = 40;
    const auto write = [&](std::size_t server, const std::string& first, std::size_t own) {
        const std::string text = first + Lines(line, line + own);
        line += own;
        Append(name(server), text);
        all += text;
    };
    const auto runAll = [&](std::size_t files) {
        TAnalysisRun run;
        EXPECT_EQ(RunWithState(run), std::vector<std::string>{});
        EXPECT_EQ(Counts(run), OneRunCounts(all));
        EXPECT_EQ(run.Outcomes().size(), files);
    };
    for (std::size_t server = 1; server < servers; ++server)
        write(server, shared, 300);
    runAll(servers - 1);
    write(0, shared, 300);
    for (std::size_t server = 1; server < servers; ++server)
        write(server, "", 300);
    runAll(servers);
    // Each moved to .1, a new log in its place (they begin alike too), then each compressed,
    // as rotation does it: an inode number that one compressing frees is often given to the
    // next one's file.
    const std::string nextShared = Lines(5000, 5040);
    for (std::size_t server = 0; server < servers; ++server) {
        fs::rename(Log(name(server)), Log(name(server) + ".1"));
        write(server, nextShared, 300);
    }
    for (std::size_t server = 0; server < servers; ++server)
        Compress(name(server) + ".1", name(server) + ".1.gz");
    runAll(2 * servers);
    for (std::size_t server = 0; server < servers; ++server)
        write(server, "", 200);
    runAll(2 * servers);
}

// A log new to the state that begins as one the state knows, while that one is still there
// (named in the same run or not), is another log: it is read from its start, not from the
// point the other was read up to.
TEST_F(LogStateTest, ANewLogThatBeginsAsAKnownOneIsReadFromItsStart) {
    Append("access.log", Lines(0, 1000));
    RunWithState();
    fs::copy_file(Log("access.log"), Log("access.log.copy"));
    Append("access.log.other", Lines(0, 40) + Lines(2000, 3500));
    TAnalysisRun run;
    EXPECT_EQ(RunWithState(run), std::vector<std::string>{});
    EXPECT_EQ(run.Info.TotalHits, 1000 + 1000 + 1540);
    Append("access.log.alone", Lines(0, 40) + Lines(4000, 5500));
    TAnalysisRun alone;
    EXPECT_EQ(RunWithState(alone, {"access.log.alone"}), std::vector<std::string>{});
    EXPECT_EQ(alone.Info.TotalHits, 3540 + 1540);
}

// Copied and emptied while a run reads it, in the middle of a line: the run's point is at the
// end of the last whole line it read, and the next run goes on from there in the copy, no
// line lost, cut in two or counted twice.
TEST_F(LogStateTest, ALogCopiedAndEmptiedWhileItIsReadLeavesNoLineCut) {
    Append("access.log", Lines(0, 1000));
    RunWithState();
    Append("access.log", Lines(1000, 6000)); // read in several chunks
    TAnalysisRun run;
    run.Threads = 1; // each chunk is read after the one before was counted and told
    TStateReading reading;
    bool rotated = false;
    reading.Progress = [&](const std::string&) -> TReadProgress {
        return [&](std::uint64_t done, std::uint64_t total) {
            if (rotated || done == total)
                return;
            rotated = true;
            fs::copy_file(Log("access.log"), Log("access.log.1"));
            fs::resize_file(Log("access.log"), 0);
            Append("access.log", Lines(6000, 6100));
        };
    };
    EXPECT_TRUE(RunWithState(run, {"access.log"}, reading).empty());
    ASSERT_TRUE(rotated);
    EXPECT_LT(run.Info.TotalHits, 6000);
    EXPECT_EQ(run.Info.LeftOutLines, 0);
    Append("access.log", Lines(6100, lines_.size()));
    TAnalysisRun last;
    EXPECT_TRUE(RunWithState(last).empty());
    EXPECT_EQ(Counts(last), WholeCounts());
}

TEST_F(LogStateTest, AStateOfOtherChoicesOrDamagedIsRefusedAndLeftAsItIs) {
    Append("access.log", Lines(0, 100));
    RunWithState();
    const std::string saved = ReadWholeFile(Log("state"));
    TAnalysisRun otherChoices;
    otherChoices.Info.SessionMinutes = 10;
    TLogState state;
    EXPECT_THROW(state.Load(Log("state"), otherChoices), EInOutError);
    // Nor is a state resumed under other filters: the message names both.
    TAnalysisRun otherFilters;
    otherFilters.Info.SessionMinutes = 30;
    otherFilters.Info.Filters.Anonymize = true;
    try {
        state.Load(Log("state"), otherFilters);
        ADD_FAILURE() << "a state was resumed under other filters";
    } catch (const EInOutError& error) {
        EXPECT_NE(std::string(error.what())
                      .find("was counted with other filters (no filters) than the results it "
                            "would join (--anonymize)"),
                  std::string::npos)
            << error.what();
    }
    std::ofstream(Log("cut"), std::ios::binary) << Gzip(ReadFileData(Log("state")).substr(0, 60));
    TAnalysisRun run;
    run.Info.SessionMinutes = 30;
    try {
        state.Load(Log("cut"), run);
        ADD_FAILURE() << "a state cut short was read";
    } catch (const EInOutError& error) {
        EXPECT_NE(std::string(error.what()).find("is cut short or damaged"), std::string::npos)
            << error.what();
    }
    EXPECT_EQ(run.Info.TotalHits, 0);
    EXPECT_EQ(ReadWholeFile(Log("state")), saved);
}

// A state written before its header held the records' digest, and one written before the
// records held a file's birth time, are read, and written anew in the current format; one of
// a later format is refused.
TEST_F(LogStateTest, AStateOfTheFormatBeforeIsReadAndWrittenInTheCurrentOne) {
    const auto versionNow = [&] {
        return UnwrapRecords(Log("state"), StateRecords, std::size_t{1} << 30).Version;
    };
    // The state that `run` saved, in `version`: its counts, which end the records, written
    // with the tables of that version.
    const auto rewrite = [&](const TAnalysisRun& run, unsigned version, bool withBirth) {
        const TRecords current = UnwrapRecords(Log("state"), StateRecords, std::size_t{1} << 30);
        TDataWriter counts;
        SaveCounts(counts, run);
        ASSERT_TRUE(current.Data.ends_with(counts.Data()));
        TDataReader in(current.Data);
        TDataWriter records;
        records.Unsigned(in.Count()); // one file: its device, inode and birth time
        records.Unsigned(in.Unsigned());
        records.Unsigned(in.Unsigned());
        const std::uint64_t born = in.Unsigned();
        if (withBirth)
            records.Unsigned(born);
        // Its head, the point read up to and the format there, with the W3C places that
        // `version` keeps; whether it stopped.
        for (int number = 0; number < 4; ++number)
            records.Unsigned(in.Unsigned());
        records.Text(in.Text());
        records.Unsigned(in.Unsigned());
        const std::string_view places = in.Raw(static_cast<std::size_t>(TW3cField::Count));
        records.Raw(places.substr(0, W3cPlacesKept(version)));
        records.Unsigned(in.Unsigned());
        ASSERT_EQ(in.Position(), current.Data.size() - counts.Data().size());
        SaveCounts(records, run, TrafficTablesOf(StateRecords, version),
                   version >= StateRecords.FiltersSince);
        std::ofstream(Log("state"), std::ios::binary | std::ios::trunc)
            << WrapRecords(StateRecords, version, records);
    };
    Append("access.log", Lines(0, 2000));
    TAnalysisRun first;
    RunWithState(first);
    rewrite(first, StateFormatWithoutBirth, false);
    Append("access.log", Lines(2000, 4000));
    TAnalysisRun second;
    RunWithState(second);
    EXPECT_EQ(versionNow(), StateFormatVersion);
    rewrite(second, StateFormatWithoutDigest, true);
    Append("access.log", Lines(4000, lines_.size()));
    TAnalysisRun run;
    EXPECT_TRUE(RunWithState(run).empty());
    // The tables that those states held none of (the methods and those after them) hold the
    // lines read since the last of them, the entry and exit pages aside (their visits had no
    // pages); every other count is the whole log's.
    TAnalysisRun whole;
    OneRun(Lines(0, lines_.size()), whole);
    TAnalysisRun since;
    OneRun(Lines(4000, lines_.size()), since);
    const auto wholeTables = whole.Details.TrafficTables();
    const auto sinceTables = since.Details.TrafficTables();
    for (std::size_t table = TrafficTablesOf(StateRecords, StateFormatWithoutDigest);
         table < TrafficTableCount; ++table) {
        wholeTables[table]->Clear();
        wholeTables[table]->Absorb(std::move(*sinceTables[table]));
    }
    EXPECT_EQ(Counts(run, false), Counts(whole, false));
    EXPECT_EQ(versionNow(), StateFormatVersion);
    rewrite(run, StateFormatVersion + 1, true);
    TAnalysisRun later;
    TLogState state;
    try {
        state.Load(Log("state"), later);
        ADD_FAILURE() << "a state of a later format was read";
    } catch (const EInOutError& error) {
        EXPECT_NE(
            std::string(error.what())
                .find("is a state of format version " + std::to_string(StateFormatVersion + 1) +
                      "; this Quorvane reads versions " + std::to_string(StateFormatWithoutBirth) +
                      " to " + std::to_string(StateFormatVersion) + "."),
            std::string::npos)
            << error.what();
    }
}

// The lines of a log that the state learns of late, older than those it holds: the visits it
// closed are taken back, and the runs still count what one run counts.
TEST_F(LogStateTest, OlderLinesReadLaterJoinTheVisitsTheyBelongTo) {
    Append("access.log", Lines(5000, lines_.size()));
    RunWithState();
    Append("access.log.old", Lines(0, 5000));
    TAnalysisRun run;
    EXPECT_TRUE(RunWithState(run).empty());
    EXPECT_EQ(Counts(run), WholeCounts());
}

} // namespace
