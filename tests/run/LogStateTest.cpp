// Incremental runs: a state that remembers how far each log was read lets each run read only
// what was added, across appends and every kind of rotation, so that the runs together count
// what one run over the whole text counts, no line twice and none missed.

#include "run/LogState.h"

#include "core/BinaryData.h"
#include "core/Errors.h"
#include "run/AnalysisRun.h"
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

    // One incremental run over the files named access.log*, in a shell's order; its warnings.
    std::vector<std::string> RunWithState(TAnalysisRun& run) const {
        run.Info.SessionMinutes = 30;
        TLogState state;
        state.Load(Log("state"), run);
        std::vector<std::string> logs;
        for (const auto& entry : fs::directory_iterator(folder_.Path()))
            if (entry.path().filename().string().starts_with("access.log"))
                logs.push_back(entry.path().string());
        std::sort(logs.begin(), logs.end());
        for (const std::string& log : logs)
            EXPECT_EQ(run.Admit(log), TAdmission::Added) << log;
        std::vector<std::string> warnings;
        TStateReading reading;
        reading.Warn = [&](const std::string& message) { warnings.push_back(message); };
        EXPECT_TRUE(state.ReadFiles(run, reading));
        state.Save(Log("state"), run);
        return warnings;
    }
    std::vector<std::string> RunWithState() const {
        TAnalysisRun run;
        return RunWithState(run);
    }

    // What one run over all the lines counts.
    std::string WholeCounts() const {
        const std::string whole = folder_.Write("whole.txt", Lines(0, lines_.size()));
        TAnalysisRun run;
        run.Info.SessionMinutes = 30;
        run.ReadFile(whole);
        fs::remove(whole);
        return Counts(run);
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
    const auto gzip = [&](const std::string& from, const std::string& to) {
        std::ofstream(Log(to), std::ios::binary) << Gzip(ReadWholeFile(Log(from)));
        fs::remove(Log(from));
    };
    const struct {
        const char* Name;
        std::function<void()> Rotate;
    } rotations[] = {
        {"renamed", [&] { fs::rename(Log("access.log"), Log("access.log.1")); }},
        {"renamed and compressed",
         [&] {
             fs::rename(Log("access.log"), Log("access.log.1"));
             gzip("access.log.1", "access.log.1.gz");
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
                 gzip("access.log.1", "access.log.2.gz");
             fs::rename(Log("access.log"), Log("access.log.1"));
         }},
    };
    for (const auto& rotation : rotations) {
        SCOPED_TRACE(rotation.Name);
        for (const auto& entry : fs::directory_iterator(folder_.Path()))
            fs::remove(entry.path());
        Append("access.log", Lines(0, 2000));
        RunWithState();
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

TEST_F(LogStateTest, AChangedLogIsReadAnewAndACopyIsNotReadTwice) {
    Append("access.log", Lines(0, 1000));
    RunWithState();
    // Written over with other lines: read anew from its start, with a warning.
    std::ofstream(Log("access.log"), std::ios::binary | std::ios::trunc) << Lines(5000, 5500);
    std::vector<std::string> warnings = RunWithState();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("shrank or its beginning changed"), std::string::npos);
    // A copy of a file the state knows, and a copy beside the file it copies, both new to the
    // state: neither copy is read.
    fs::copy_file(Log("access.log"), Log("access.log.bak"));
    Append("access.log.new", Lines(7000, 7100));
    fs::copy_file(Log("access.log.new"), Log("access.log.new.copy"));
    TAnalysisRun run;
    warnings = RunWithState(run);
    ASSERT_EQ(warnings.size(), 2u);
    for (const std::string& warning : warnings)
        EXPECT_NE(warning.find("it is taken for a copy and not read"), std::string::npos);
    EXPECT_EQ(run.Info.TotalHits, 1000 + 500 + 100);
}

TEST_F(LogStateTest, AStateOfOtherChoicesOrDamagedIsRefusedAndLeftAsItIs) {
    Append("access.log", Lines(0, 100));
    RunWithState();
    const std::string saved = ReadWholeFile(Log("state"));
    TAnalysisRun otherChoices;
    otherChoices.Info.SessionMinutes = 10;
    TLogState state;
    EXPECT_THROW(state.Load(Log("state"), otherChoices), EInOutError);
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
