// The memory budget of a run's tables: within it every table is exact and the output the
// same as without one; past it, the tables keep estimates within the bounds they state. Either
// way the output is the same at every number of workers.

#include "analysis/DetailTables.h"
#include "analysis/DetailsJson.h"
#include "analysis/KeyHash.h"
#include "analysis/KeySample.h"
#include "analysis/LogReader.h"
#include "analysis/ResultsJson.h"
#include "core/BinaryData.h"
#include "core/Errors.h"
#include "run/AnalysisRun.h"
#include "run/LogState.h"
#include "run/PartialResult.h"
#include "support/TestFiles.h"
#include "support/WorkerCounts.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace {

// The samples' bounds are three standard errors: they hold for all but a few sets of keys in
// a thousand, so the tests allow half as much again, which only a fault goes past.
constexpr double SampleSlack = 1.5;

// The samples pick under a key of the tests' own, so that every run of them samples the same
// keys.
const THashKey TestSampleKey = SampleKeyOf("memory budget tests");
class TTestSampleKey : public testing::Environment {
    void SetUp() override { UseSampleKey(TestSampleKey); }
};
const testing::Environment* const TestSampleKeyUsed =
    testing::AddGlobalTestEnvironment(new TTestSampleKey);

struct TOutcome {
    TAnalysisStruct Info;
    TDetailTables Tables;
    std::string Json;
};

void Read(TOutcome& outcome, const std::string& path, unsigned threads, TMemoryBudget* budget) {
    outcome.Info.SessionMinutes = 30;
    outcome.Tables.SetBudget(budget);
    TReadOptions options;
    options.Tables = &outcome.Tables;
    options.Threads = threads;
    options.ChunkBytes = 64 << 10;
    ASSERT_FALSE(AnalyseLogFile(outcome.Info, path, options).Error);
    outcome.Info.ReportDate.clear();
    AppendResultsJson(outcome.Json, outcome.Info);
    AppendDetailsJson(outcome.Json, outcome.Tables);
}

TEST(MemoryBudgetTest, WithinTheBudgetTheOutputIsTheSame) {
    for (const char* name : {"elastic-apache_logs.log", "logparser-hackers-access.log"}) {
        for (const unsigned threads : WorkerCounts) {
            TOutcome unlimited;
            Read(unlimited, RealLog(name), threads, nullptr);
            TMemoryBudget budget(64 << 20);
            TOutcome budgeted;
            Read(budgeted, RealLog(name), threads, &budget);
            EXPECT_EQ(budgeted.Json, unlimited.Json) << name << " " << threads;
            EXPECT_EQ(budgeted.Json.find("\"estimate\""), std::string::npos);
            EXPECT_GT(budget.Used(), 0u);
        }
    }
}

// A budget that the tables reach halfway through the log: chunks before that point may be
// folded side by side, the later ones are folded in order; the estimates are the same at every
// number of workers.
TEST(MemoryBudgetTest, ABudgetReachedHalfwayGivesTheSameEstimatesAtEveryWorkerCount) {
    const std::string path = RealLog("elastic-apache_logs.log");
    TMemoryBudget measure(std::size_t{1} << 30);
    TOutcome whole;
    Read(whole, path, 1, &measure);
    std::string first;
    for (const unsigned threads : WorkerCounts) {
        TMemoryBudget budget(measure.Used() / 2);
        TOutcome outcome;
        Read(outcome, path, threads, &budget);
        EXPECT_TRUE(outcome.Tables.Hosts.Estimated() || outcome.Tables.Visits.Estimated());
        if (first.empty())
            first = outcome.Json;
        EXPECT_EQ(outcome.Json, first) << threads << " workers";
    }
}

// 30,000 hosts of one hit each, through which 40 hosts with 60 to 99 hits each are spread.
std::string FloodWithHeavyHosts(std::map<std::string, std::int64_t>& heavy) {
    std::vector<std::string> hosts;
    for (int i = 0; i < 30000; ++i)
        hosts.push_back("flood" + std::to_string(i) + ".example");
    for (int i = 0; i < 40; ++i) {
        const std::string host = "heavy" + std::to_string(i) + ".example";
        heavy[host] = 60 + i;
        hosts.insert(hosts.end(), static_cast<std::size_t>(60 + i), host);
    }
    std::shuffle(hosts.begin(), hosts.end(), std::mt19937(7));
    std::string text;
    for (const std::string& host : hosts)
        text += host + " - - [10/Oct/2000:13:55:36 -0700] \"GET /a.html HTTP/1.0\" 200 100\n";
    return text;
}

// The estimates of a run past the budget against the exact figures of the flood.
void ExpectWithinBounds(const TOutcome& outcome, const TAnalysisStruct& exact,
                        const std::map<std::string, std::int64_t>& heavy) {
    const std::int64_t distinct = 30000 + static_cast<std::int64_t>(heavy.size());
    const TTrafficTable& hosts = outcome.Tables.Hosts;
    ASSERT_TRUE(hosts.Estimated());
    EXPECT_NE(outcome.Json.find("\"estimate\": {\"hitsError\": "), std::string::npos);
    // The figures are counted apart from the tables: exact all the same.
    EXPECT_EQ(outcome.Info.TotalHits, exact.TotalHits);
    EXPECT_EQ(outcome.Info.TotalBytes, exact.TotalBytes);
    // Every heavy host is kept, its hits within the bound, and leads the table.
    EXPECT_LT(hosts.HitsError(), 60);
    for (const auto& [host, hits] : heavy) {
        const TTraffic* entry = hosts.Find(host);
        ASSERT_NE(entry, nullptr) << host;
        EXPECT_LE(entry->Hits, hits) << host;
        EXPECT_GE(entry->Hits + hosts.HitsError(), hits) << host;
        EXPECT_LE(entry->Bytes, hits * 100) << host;
        EXPECT_GE(entry->Bytes + hosts.BytesError(), hits * 100) << host;
    }
    const auto top = TopEntries(hosts, heavy.size());
    for (const auto& [key, traffic] : top)
        EXPECT_EQ(heavy.count(std::string(key)), 1u) << key;
    const double error =
        std::abs(static_cast<double>(hosts.Distinct() - distinct)) / static_cast<double>(distinct);
    EXPECT_GT(hosts.DistinctError(), 0.0);
    EXPECT_LE(error, SampleSlack * hosts.DistinctError()) << hosts.Distinct();
    // The estimates stay within the exact figures that bound them.
    EXPECT_LE(outcome.Info.TotalVisits, exact.TotalHits);
    EXPECT_LE(outcome.Info.TotalHosts, outcome.Info.TotalVisits);
    EXPECT_LE(hosts.Distinct(), hosts.AddedHits());
    // The visits come from a sample of the hosts: each host made one visit.
    ASSERT_TRUE(outcome.Tables.Visits.Estimated());
    EXPECT_GT(outcome.Info.VisitsError, 0.0);
    EXPECT_NE(outcome.Json.find("\"VisitsError\": "), std::string::npos);
    for (const std::int64_t figure :
         {outcome.Info.TotalHosts, outcome.Info.TotalVisits, outcome.Info.HostsVisitingOnce})
        EXPECT_LE(std::abs(static_cast<double>(figure - distinct)) / static_cast<double>(distinct),
                  SampleSlack * outcome.Info.VisitsError)
            << figure;
    // The one day's visits, within the bound stated for them.
    const auto days = outcome.Tables.VisitsPerDay();
    ASSERT_EQ(days.size(), 1u);
    const std::int64_t dayVisits = days.begin()->second;
    EXPECT_LE(dayVisits, outcome.Tables.Days.begin()->second.Hits);
    EXPECT_LE(std::abs(dayVisits - distinct),
              SampleSlack * static_cast<double>(outcome.Tables.Visits.ErrorBound(dayVisits)));
    EXPECT_NE(outcome.Json.find("\"visitsError\": "), std::string::npos);
}

// Reads `path` whole, then past a budget of 1 MB at every worker count: `expect` checks each
// reading against the whole one, and every reading gives the estimates of one worker.
template <typename Expect>
void ExpectPastTheBudgetAtEveryWorkerCount(const std::string& path, Expect&& expect) {
    TOutcome exact;
    Read(exact, path, 1, nullptr);
    std::string first;
    for (const unsigned threads : WorkerCounts) {
        SCOPED_TRACE(std::to_string(threads) + " workers");
        TMemoryBudget budget(1 << 20);
        TOutcome outcome;
        Read(outcome, path, threads, &budget);
        expect(outcome, exact, budget);
        if (first.empty())
            first = outcome.Json;
        EXPECT_EQ(outcome.Json, first) << "the same estimates as with one worker";
    }
}

TEST(MemoryBudgetTest, PastTheBudgetTheEstimatesKeepTheirBounds) {
    TTempDir dir;
    std::map<std::string, std::int64_t> heavy;
    const std::string path = dir.Write("flood.log", FloodWithHeavyHosts(heavy));
    ExpectPastTheBudgetAtEveryWorkerCount(
        path, [&](const TOutcome& outcome, const TOutcome& exact, const TMemoryBudget& budget) {
            ExpectWithinBounds(outcome, exact.Info, heavy);
            EXPECT_LE(budget.Used(), budget.Limit() + (64 << 10)) << "a table's first slots";
        });
}

// Past the budget the visits come from a sample of the hosts, and so do the pages that visits
// entered and left by: their distinct pages, one a host here, are stated with a bound that
// holds the pages the other hosts entered by.
TEST(MemoryBudgetTest, PastTheBudgetTheEntryAndExitPagesBoundTheirDistinctPages) {
    TTempDir dir;
    constexpr std::int64_t hosts = 60000;
    std::string text;
    for (std::int64_t host = 0; host < hosts; ++host)
        text += "h" + std::to_string(host) + " - - [10/Oct/2000:13:55:36 -0700] \"GET /p" +
                std::to_string(host) + ".html HTTP/1.0\" 200 100\n";
    const std::string path = dir.Write("pages.log", text);
    ExpectPastTheBudgetAtEveryWorkerCount(path, [&](const TOutcome& outcome, const TOutcome& exact,
                                                    const TMemoryBudget&) {
        ASSERT_EQ(exact.Tables.EntryPages.Distinct(), hosts);
        ASSERT_TRUE(outcome.Tables.Visits.Estimated());
        for (const TTrafficTable* table : {&outcome.Tables.EntryPages, &outcome.Tables.ExitPages}) {
            ASSERT_TRUE(table->Estimated());
            const double distinct = static_cast<double>(table->Distinct());
            EXPECT_LE(distinct * (1 - table->DistinctError()), hosts) << distinct;
            EXPECT_GE(distinct * (1 + table->DistinctError()), hosts) << distinct;
        }
    });
}

// A W3C log of 30,000 pages of one timed hit each, through which 40 pages of 60 to 99 hits
// are spread, the hits of heavy page i taking i + 1, i + 2, ... milliseconds. Past the budget
// the pages' times are estimates that the exact figures bound: the run's, and the heavy
// pages' own.
TEST(MemoryBudgetTest, PastTheBudgetThePagesTimesKeepTheirBounds) {
    struct TExact {
        std::int64_t Hits = 0;
        std::int64_t Total = 0;
        std::int64_t Max = 0;
    };
    std::map<std::string, TExact> heavy;
    std::vector<std::pair<std::string, std::int64_t>> hits; // page, milliseconds
    for (int i = 0; i < 30000; ++i)
        hits.emplace_back("/p" + std::to_string(i) + ".html", i % 50);
    for (int i = 0; i < 40; ++i)
        for (int hit = 0; hit < 60 + i; ++hit) {
            const std::string page = "/heavy" + std::to_string(i) + ".html";
            const std::int64_t taken = i + 1 + hit;
            hits.emplace_back(page, taken);
            TExact& exact = heavy[page];
            ++exact.Hits;
            exact.Total += taken * 1000;
            exact.Max = std::max(exact.Max, taken * 1000);
        }
    std::shuffle(hits.begin(), hits.end(), std::mt19937(11));
    std::string text = "#Fields: date time c-ip cs-uri-stem sc-status sc-bytes time-taken\n";
    for (const auto& [page, taken] : hits)
        text += "2026-12-16 10:00:00 10.0.0.1 " + page + " 200 100 " + std::to_string(taken) + "\n";
    TTempDir dir;
    const std::string path = dir.Write("timed.log", text);
    ExpectPastTheBudgetAtEveryWorkerCount(
        path, [&](const TOutcome& outcome, const TOutcome& exact, const TMemoryBudget&) {
            const TAnalysisStruct& info = outcome.Info;
            EXPECT_EQ(info.TimedHits, static_cast<std::int64_t>(hits.size()));
            EXPECT_EQ(info.TotalResponseMicroseconds, exact.Info.TotalResponseMicroseconds);
            EXPECT_EQ(info.MaxResponseMicroseconds, exact.Info.MaxResponseMicroseconds);
            const TTrafficTable& times = outcome.Tables.PageTimes;
            ASSERT_TRUE(times.Estimated());
            EXPECT_NE(outcome.Json.find("\"totalMicrosecondsError\": "), std::string::npos);
            for (const auto& [page, figures] : heavy) {
                const TTraffic* entry = times.Find(page);
                ASSERT_NE(entry, nullptr) << page;
                EXPECT_LE(entry->Hits, figures.Hits) << page;
                EXPECT_GE(entry->Hits + times.HitsError(), figures.Hits) << page;
                EXPECT_LE(entry->Bytes, figures.Total) << page;
                EXPECT_GE(entry->Bytes + times.BytesError(), figures.Total) << page;
                EXPECT_LE(entry->PageViews, figures.Max) << page;
            }
            times.ForEach([&](std::string_view page, const TTraffic& entry) {
                EXPECT_LE(AvgMicroseconds(entry), entry.PageViews) << page;
                EXPECT_LE(entry.PageViews, info.MaxResponseMicroseconds) << page;
                EXPECT_LE(entry.Bytes, info.TotalResponseMicroseconds) << page;
            });
        });
}

// The flood in three logs, each counted past the budget into a partial result of its own, and
// the partial results merged under the budget: the estimates keep their bounds.
TEST(MemoryBudgetTest, MergedPartialResultsPastTheBudgetKeepTheirBounds) {
    TTempDir dir;
    std::map<std::string, std::int64_t> heavy;
    const std::string flood = FloodWithHeavyHosts(heavy);
    const std::string path = dir.Write("flood.log", flood);
    TOutcome exact;
    Read(exact, path, 1, nullptr);
    std::vector<std::string> partials;
    for (std::size_t part = 0, at = 0; part < 3; ++part) {
        const std::size_t end =
            part == 2 ? flood.size() : flood.find('\n', flood.size() * (part + 1) / 3) + 1;
        TAnalysisRun run;
        run.Info.SessionMinutes = 30;
        run.Budget.SetLimit(1 << 20);
        run.ReadFile(dir.Write("part" + std::to_string(part), flood.substr(at, end - at)));
        ASSERT_TRUE(run.Details.Hosts.Estimated());
        partials.push_back(dir.Write("part.qvp" + std::to_string(part), PartialResultData(run)));
        at = end;
    }
    TAnalysisRun merged;
    merged.Budget.SetLimit(1 << 20);
    for (const std::string& partial : partials)
        MergePartialResult(merged, partial, partial == partials.front());
    TOutcome outcome;
    outcome.Info = merged.Info;
    outcome.Info.ReportDate.clear();
    AppendResultsJson(outcome.Json, outcome.Info);
    AppendDetailsJson(outcome.Json, merged.Details);
    outcome.Tables.Absorb(std::move(merged.Details), VisitGapSeconds(30));
    ExpectWithinBounds(outcome, exact.Info, heavy);
}

// Tables that go give their room back, records of earlier visits included: the budget of a
// run outlives the tables of its threads and of each file.
TEST(MemoryBudgetTest, TablesGiveBackTheirRoomWhenTheyGo) {
    TMemoryBudget budget(64 << 20);
    {
        TOutcome outcome;
        Read(outcome, RealLog("elastic-apache_logs.log"), 2, &budget);
        ASSERT_GT(outcome.Info.TotalVisits, outcome.Info.TotalHosts) << "earlier visits";
        EXPECT_GT(budget.Used(), 0u);
    }
    EXPECT_EQ(budget.Used(), 0u);
}

// A table past its budget thins its counts: no key is kept with no hit left, and the bytes
// error takes the largest bytes a hit rounded up (two hits of 3 bytes: 2 bytes a hit).
TEST(MemoryBudgetTest, AThinnedTableKeepsOnlyKeysWithHitsAndBoundsTheirBytes) {
    TMemoryBudget budget(16 << 10);
    TTrafficTable table;
    table.SetBudget(&budget);
    for (int i = 0; i < 5000; ++i) {
        const bool pair = i % 3 == 0;
        table.Add("key" + std::to_string(i), {pair ? 2 : 1, 0, pair ? 3 : 1});
    }
    ASSERT_TRUE(table.Estimated());
    ASSERT_GT(table.HitsError(), 0);
    ASSERT_FALSE(table.empty());
    table.ForEach(
        [](std::string_view key, const TTraffic& traffic) { EXPECT_GT(traffic.Hits, 0) << key; });
    EXPECT_EQ(table.BytesError(), table.HitsError() * 2);
}

// A day whose hosts all fall outside the sample of hosts counts no visit: its bound still
// covers the visits that the sample leaves out.
TEST(MemoryBudgetTest, ADayOfHostsOutsideTheSampleHasABoundThatCoversThem) {
    constexpr std::int64_t gap = 1800;
    constexpr std::int64_t firstDay = 3'900'000'000;
    constexpr std::int64_t laterDay = firstDay + 2 * 86400;
    TMemoryBudget budget(64 << 10);
    TVisitTable visits;
    visits.SetBudget(&budget);
    for (int i = 0; i < 20000; ++i) {
        const std::string host = "flood" + std::to_string(i);
        visits.Add(host, KeyHash(host), firstDay + i, gap);
    }
    ASSERT_TRUE(visits.Estimated());
    // A copy has no budget, and so keeps its sample: the hosts it leaves out, this one leaves
    // out as well.
    TVisitTable probe(visits);
    std::vector<std::string> outside;
    for (int i = 0; outside.size() < 3; ++i) {
        const std::string host = "late" + std::to_string(i);
        probe.Add(host, KeyHash(host), laterDay, gap);
        if (!probe.VisitsOf(host))
            outside.push_back(host);
    }
    for (const std::string& host : outside)
        visits.Add(host, KeyHash(host), laterDay, gap);
    const std::map<std::int64_t, std::int64_t> days = visits.VisitsPerDay();
    const auto later = days.find(laterDay / 86400);
    const std::int64_t counted = later == days.end() ? 0 : later->second;
    EXPECT_EQ(counted, 0);
    EXPECT_GE(visits.ErrorBound(counted), static_cast<std::int64_t>(outside.size()));
}

// The sample of distinct keys does not depend on how the keys were split or ordered.
TEST(MemoryBudgetTest, KeySamplesMergeIntoTheSampleOfAllTheirKeys) {
    TKeySample whole, first, second;
    for (int i = 0; i < 50000; ++i) {
        const std::uint64_t hash = SampleHash("key" + std::to_string(i));
        whole.Add(hash);
        (i % 3 == 0 ? first : second).Add(hash);
    }
    first.Merge(second);
    EXPECT_EQ(first.Estimate(), whole.Estimate());
    EXPECT_LE(std::abs(whole.Estimate() - 50000) / 50000.0, SampleSlack * whole.Error());
}

} // namespace

// Keys chosen so that the fixed sample seed of old puts them all in a sample: among the real
// keys they steer an estimate under that seed far off, and under a SampleKey they are as many
// keys as any others.
TEST(MemoryBudgetTest, KeysChosenForTheFixedSeedDoNotSteerAKeyedSample) {
    std::vector<std::string> keys;
    for (int i = 0; i < 200000; ++i)
        keys.push_back("/page" + std::to_string(i) + ".html");
    for (std::uint64_t i = 0; keys.size() < 204000; ++i) {
        std::string chosen = "/chosen" + std::to_string(i);
        if (SampleBits(KeyHash(chosen, FixedSampleKey)) >> 52 == 0)
            keys.push_back(std::move(chosen));
    }
    const auto estimate = [&](const THashKey& sampleKey) {
        UseSampleKey(sampleKey);
        TKeySample sample;
        for (const std::string& key : keys)
            sample.Add(SampleHash(key));
        UseSampleKey(TestSampleKey);
        return std::pair(sample.Estimate(), sample.Error());
    };
    const double distinct = 204000;
    EXPECT_GT(estimate(FixedSampleKey).first, 10 * distinct) << "the chosen keys steer it";
    for (const std::string_view text : {"0123456789abcdef0123456789abcdef", "a key of a fleet"}) {
        const auto [keyed, error] = estimate(SampleKeyOf(text));
        EXPECT_LE(std::abs(keyed - distinct) / distinct, SampleSlack * error) << text;
    }
}

// Partial results sampled under another SampleKey than the run's are refused, naming the file
// the run's samples come from; under the same key they merge, and exact tables, which keep
// every key, merge under any.
TEST(MemoryBudgetTest, PartialResultsMergeOnlyUnderTheSampleKeyOfTheirSamples) {
    TTempDir dir;
    std::map<std::string, std::int64_t> heavy;
    const std::string flood = dir.Write("flood.log", FloodWithHeavyHosts(heavy));
    const auto small = [&](const std::string& host) {
        return dir.Write(host + ".log", host + " - - [10/Oct/2000:13:55:36 -0700] \"GET /a.html "
                                               "HTTP/1.0\" 200 100\n");
    };
    const THashKey ours = SampleKeyOf("ours");
    const THashKey theirs = SampleKeyOf("theirs");
    // The partial result of `log` in the format `version`.
    const auto partial = [&](const std::string& name, const std::string& log,
                             const THashKey& sampleKey, unsigned version = PartialFormatVersion) {
        UseSampleKey(sampleKey);
        TAnalysisRun run;
        run.Info.SessionMinutes = 30;
        run.Budget.SetLimit(log == flood ? 1 << 20 : 64 << 20);
        run.ReadFile(log);
        EXPECT_EQ(run.Details.Sampled(), log == flood) << name;
        TDataWriter records;
        SaveCounts(records, run, TrafficTablesOf(PartialRecords, version),
                   version >= PartialRecords.FiltersSince);
        return dir.Write(name, WrapRecords(PartialRecords, version, records));
    };
    const std::string oursFlood = partial("ours.qvp", flood, ours);
    const std::string oursAgain = partial("ours-small.qvp", small("10.0.0.1"), ours);
    const std::string theirsFlood = partial("theirs.qvp", flood, theirs);
    const std::string theirsSmall = partial("theirs-small.qvp", small("10.0.0.2"), theirs);
    const std::string older = partial("older.qvp", flood, ours, PartialFormatWithoutKey);
    UseSampleKey(ours);
    struct TCase {
        std::vector<std::string> Merged; // the last refused when `Refusal` is given
        std::string Refusal;
    };
    const std::vector<TCase> cases = {
        {{oursFlood, theirsSmall, oursAgain}, ""},
        {{theirsSmall, oursFlood}, ""},
        {{oursFlood, theirsFlood},
         "\"" + theirsFlood + "\" and \"" + oursFlood +
             "\" were sampled under another SampleKey; copy the key of \"" + oursFlood + "\""},
        {{theirsSmall, theirsFlood},
         "\"" + theirsFlood + "\" was sampled under another SampleKey than this run's"},
        {{older}, "\"" + older + "\" was sampled by an older Quorvane, without a SampleKey"},
    };
    for (const TCase& mergeCase : cases) {
        TAnalysisRun run;
        // A run past its budget holds up to the first slots of its tables more than it (see
        // above), and reading the flood's tables takes the room of their text besides: the
        // merging run has room for both.
        run.Budget.SetLimit(2 << 20);
        TMergedPartials merged;
        for (std::size_t i = 0; i < mergeCase.Merged.size(); ++i) {
            const std::string& path = mergeCase.Merged[i];
            if (i + 1 < mergeCase.Merged.size() || mergeCase.Refusal.empty()) {
                EXPECT_NO_THROW(MergePartialResult(run, path, i == 0, &merged)) << path;
                continue;
            }
            const std::int64_t hits = run.Info.TotalHits;
            try {
                MergePartialResult(run, path, i == 0, &merged);
                ADD_FAILURE() << path << " merged";
            } catch (const EInOutError& error) {
                EXPECT_NE(std::string(error.what()).find(mergeCase.Refusal), std::string::npos)
                    << error.what();
            }
            EXPECT_EQ(run.Info.TotalHits, hits) << "the run is unchanged";
        }
    }
    // A state's samples too: read under their key, refused under another.
    const std::string state = (dir.Path() / "state").string();
    const auto stateRun = [](TAnalysisRun& run) {
        run.Info.SessionMinutes = 30;
        run.Budget.SetLimit(1 << 20);
    };
    UseSampleKey(theirs);
    TAnalysisRun made;
    stateRun(made);
    TLogState madeState;
    madeState.Load(state, made);
    ASSERT_EQ(made.Admit(flood), TAdmission::Added);
    ASSERT_TRUE(madeState.ReadFiles(made, {}));
    ASSERT_TRUE(made.Details.Sampled());
    madeState.Save(state, made);
    for (const THashKey* sampleKey : {&theirs, &ours}) {
        UseSampleKey(*sampleKey);
        TAnalysisRun run;
        stateRun(run);
        std::string refusal;
        try {
            TLogState().Load(state, run);
        } catch (const EInOutError& error) {
            refusal = error.what();
        }
        EXPECT_EQ(refusal.find("was sampled under another SampleKey") != std::string::npos,
                  sampleKey == &ours)
            << refusal;
    }
    UseSampleKey(TestSampleKey);
}
