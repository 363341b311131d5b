// Partial results and states through quorvane-cli's command line alone, on real files: what
// a run counted under its report range is kept with that range and joins later runs as one
// run over all the lines would count them; a state follows its logs through compression and
// emptying, and a log stopped by an error stays stopped.

#include "support/CaseName.h"
#include "support/RunProgram.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct TCliRun {
    int Status = -1;
    std::string Out; // the JSON without the time it was made, with the messages when asked
};

// quorvane-cli counting only; its standard error comes after its output with `messages`.
TCliRun Cli(std::vector<std::string> args, bool messages = false) {
    args.insert(args.begin(), {QUORVANE_CLI, "--no-report"});
    const TProgramRun run = RunProgram(std::move(args), messages);
    return {run.Status,
            std::regex_replace(run.Output, std::regex("\"ReportDate\": \"[^\"]*\""), "")};
}

// The hits a run printed in its JSON; -1 when it printed none.
long long HitsOf(const TCliRun& run) {
    std::smatch hits;
    return std::regex_search(run.Out, hits, std::regex("\"TotalHits\": ([0-9]+)"))
               ? std::stoll(hits[1])
               : -1;
}

// `count` lines of host `host` from the line numbered `first` on, one every 20 minutes from
// 10 October 2000 on: three days' lines for 216.
std::string Lines(int host, int first, int count) {
    std::string text;
    for (int line = first; line < first + count; ++line) {
        const int minutes = line * 20;
        char time[64];
        std::snprintf(time, sizeof time, "%02d/Oct/2000:%02d:%02d:00 -0700", 10 + minutes / 1440,
                      minutes / 60 % 24, minutes % 60);
        text += "10.0.0." + std::to_string(host) + " - - [" + time + "] \"GET /p" +
                std::to_string(line % 7) + ".html HTTP/1.0\" 200 " + std::to_string(100 + line) +
                "\n";
    }
    return text;
}

struct TRangeCase {
    const char* Name;
    std::vector<std::string> Range;
};

const TRangeCase RangeCases[] = {
    {"From", {"--from", "2000-10-11"}},
    {"To", {"--to", "2000-10-11"}},
    {"FromAndTo", {"--from", "2000-10-11T06:00", "--to", "2000-10-12T12:00"}},
};

void PrintTo(const TRangeCase& c, std::ostream* out) {
    *out << c.Name;
}

class RunRangeTest : public testing::TestWithParam<TRangeCase> {
  protected:
    // The arguments after the range of the case.
    static std::vector<std::string> InRange(const std::vector<std::string>& args) {
        std::vector<std::string> all = GetParam().Range;
        all.insert(all.end(), args.begin(), args.end());
        return all;
    }

    std::string At(const std::string& name) const { return (dir_.Path() / name).string(); }

    TTempDir dir_;
};

// Partial results made under a range merge into what one run under it counts, also after
// they were merged and saved again; with those of another range they are refused. A state
// made under a range goes on under it and refuses another.
TEST_P(RunRangeTest, PartialResultsAndStatesKeepTheirRangeAndMerge) {
    const std::string web1 = dir_.Write("web1.log", Lines(1, 0, 216));
    const std::string web2 = dir_.Write("web2.log", Lines(2, 0, 216));
    const TCliRun one = Cli(InRange({"--json", web1, web2}));
    ASSERT_EQ(one.Status, 0) << one.Out;
    ASSERT_GT(HitsOf(one), 0) << one.Out;
    ASSERT_LT(HitsOf(one), 432) << "the range leaves lines out";

    ASSERT_EQ(Cli(InRange({"--save-partial", At("1.qvp"), web1})).Status, 0);
    ASSERT_EQ(Cli(InRange({"--save-partial", At("2.qvp"), web2})).Status, 0);
    EXPECT_EQ(Cli({"--merge", "--json", At("1.qvp"), At("2.qvp")}).Out, one.Out);
    ASSERT_EQ(Cli({"--merge", "--save-partial", At("again.qvp"), At("1.qvp")}).Status, 0);
    EXPECT_EQ(Cli({"--merge", "--json", At("again.qvp"), At("2.qvp")}).Out, one.Out);
    ASSERT_EQ(Cli({"--save-partial", At("whole.qvp"), web2}).Status, 0);
    // With a partial result of no range they are refused, whichever comes first.
    for (const auto& [first, second] :
         {std::pair{"1.qvp", "whole.qvp"}, std::pair{"whole.qvp", "again.qvp"}}) {
        const TCliRun mixed = Cli({"--merge", "--json", At(first), At(second)}, true);
        EXPECT_EQ(mixed.Status, 1) << mixed.Out;
        EXPECT_NE(mixed.Out.find("was counted with other choices"), std::string::npos) << mixed.Out;
    }

    const std::string state = At("state");
    ASSERT_EQ(Cli(InRange({"--state", state, web1})).Status, 0);
    EXPECT_EQ(Cli(InRange({"--json", "--state", state, web1, web2})).Out, one.Out);
    const std::string kept = ReadWholeFile(state);
    const TCliRun whole = Cli({"--json", "--state", state, web1, web2}, true);
    EXPECT_EQ(whole.Status, 1) << whole.Out;
    EXPECT_NE(whole.Out.find("was counted with other choices"), std::string::npos) << whole.Out;
    EXPECT_EQ(ReadWholeFile(state), kept);
}

INSTANTIATE_TEST_SUITE_P(Ranges, RunRangeTest, testing::ValuesIn(RangeCases), TCaseName());

// However many lines were left out of a file (the first ten of them listed), its partial
// result merges into what a run over it counts.
TEST(RunPartialTest, AFileWithTenOrMoreLeftOutLinesMerges) {
    for (const int leftOut : {9, 10, 12}) {
        TTempDir dir;
        std::string text = Lines(1, 0, 3);
        for (int line = 0; line < leftOut; ++line)
            text += "#broken " + std::to_string(line) + "\n";
        const std::string log = dir.Write("access.log", text);
        const TCliRun one = Cli({"--json", log});
        ASSERT_NE(one.Out.find("\"LeftOutLines\": " + std::to_string(leftOut)), std::string::npos)
            << one.Out;
        const std::string partial = (dir.Path() / "access.qvp").string();
        ASSERT_EQ(Cli({"--save-partial", partial, log}).Status, one.Status);
        const TCliRun merged = Cli({"--merge", "--json", partial});
        EXPECT_EQ(merged.Status, one.Status);
        EXPECT_EQ(merged.Out, one.Out) << leftOut << " left out";
    }
}

// A state's logs, changed between runs; each run's hits against those of every line once.
class RunStateTest : public testing::Test {
  protected:
    std::string At(const std::string& name) const { return (dir_.Path() / name).string(); }
    void Write(const std::string& name, const std::string& text) const { dir_.Write(name, text); }
    void Append(const std::string& name, const std::string& text) const {
        std::ofstream(At(name), std::ios::binary | std::ios::app) << text;
    }
    // Compresses a log into `to` as rotation does, and removes it.
    void Compress(const std::string& from, const std::string& to) const {
        dir_.Write(to, Gzip(ReadWholeFile(At(from))));
        fs::remove(At(from));
    }
    TCliRun WithState(const std::vector<std::string>& names, bool messages = false) const {
        std::vector<std::string> args = {"--json", "--state", At("state")};
        for (const std::string& name : names)
            args.push_back(At(name));
        return Cli(args, messages);
    }

    TTempDir dir_;
};

// A short log whose text is the beginning of a longer one, both grown and compressed by
// rotation: each goes on from its own point, whichever comes first.
TEST_F(RunStateTest, AShortLogThatBeginsALongerOneResumesRightOnceBothAreCompressed) {
    for (const bool shortFirst : {true, false}) {
        SCOPED_TRACE(shortFirst ? "the short log first" : "the long log first");
        fs::remove(At("state"));
        const std::string text = Lines(1, 0, 200);
        Write("short.log", text.substr(0, text.find('\n', 300) + 1));
        Write("long.log", text);
        const std::vector<std::string> plain = {"short.log", "long.log"};
        const TCliRun first = WithState(plain);
        ASSERT_EQ(first.Status, 0) << first.Out;
        const long long before = HitsOf(first);
        Append("short.log", Lines(2, 0, 2));
        Append("long.log", Lines(3, 0, 3));
        Compress("short.log", "short.log.1.gz");
        Compress("long.log", "long.log.1.gz");
        const std::vector<std::string> compressed =
            shortFirst ? std::vector<std::string>{"short.log.1.gz", "long.log.1.gz"}
                       : std::vector<std::string>{"long.log.1.gz", "short.log.1.gz"};
        const TCliRun second = WithState(compressed);
        EXPECT_EQ(second.Status, 0) << second.Out;
        EXPECT_EQ(HitsOf(second), before + 5);
        fs::remove(At("short.log.1.gz"));
        fs::remove(At("long.log.1.gz"));
    }
}

// Two logs emptied by rotation before a run, their copies given with them or not: a copy is
// known by its text, an empty log is nothing new, and the lines written to the logs next are
// counted once each.
TEST_F(RunStateTest, TwoLogsEmptiedBeforeTheStateLooksAtThemAreFollowed) {
    for (const bool withCopies : {true, false}) {
        SCOPED_TRACE(withCopies ? "with their copies" : "alone");
        fs::remove(At("state"));
        Write("a.log", Lines(1, 0, 50));
        Write("b.log", Lines(2, 0, 60));
        const TCliRun first = WithState({"a.log", "b.log"});
        ASSERT_EQ(first.Status, 0) << first.Out;
        EXPECT_EQ(HitsOf(first), 110);
        std::vector<std::string> emptied;
        for (const std::string name : {"a.log", "b.log"}) {
            fs::copy_file(At(name), At(name + ".1"), fs::copy_options::overwrite_existing);
            Write(name, "");
            emptied.push_back(name);
            if (withCopies)
                emptied.push_back(name + ".1");
        }
        const TCliRun second = WithState(emptied);
        EXPECT_EQ(second.Status, 0) << second.Out;
        EXPECT_EQ(HitsOf(second), 110);
        Append("a.log", Lines(1, 50, 4));
        Append("b.log", Lines(2, 60, 5));
        const TCliRun next = WithState({"a.log", "b.log"});
        EXPECT_EQ(next.Status, 0) << next.Out;
        EXPECT_EQ(HitsOf(next), 119);
    }
}

// A compressed log with other data after its text stops at the damage, which is told once:
// the runs after it neither read it again nor fail for it, and its outcome stays as it was.
TEST_F(RunStateTest, ALogStoppedByAnErrorIsNotReadAgain) {
    Write("ok.log", Lines(1, 0, 20));
    Write("damaged.log.gz", Gzip(Lines(2, 0, 30)) + "not compressed");
    const TCliRun first = WithState({"ok.log", "damaged.log.gz"}, true);
    EXPECT_EQ(first.Status, 1) << first.Out;
    EXPECT_EQ(CountOf(first.Out, "other data follows the compressed text"), 2u) << first.Out;
    EXPECT_EQ(HitsOf(first), 50);
    for (int run = 0; run < 2; ++run) {
        Append("ok.log", Lines(1, 20 + run, 1));
        const TCliRun again = WithState({"ok.log", "damaged.log.gz"}, true);
        EXPECT_EQ(again.Status, 0) << again.Out;
        // Its outcome in the JSON only, not told again.
        EXPECT_EQ(CountOf(again.Out, "other data follows the compressed text"), 1u) << again.Out;
        EXPECT_EQ(HitsOf(again), 51 + run);
    }
}

} // namespace
