#include "core/Workers.h"
#include "support/Deadline.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr const char* Variable = "QUORVANE_THREADS";

// Sets or unsets QUORVANE_THREADS for one test and gives back the value it had, which the
// suite may run under.
class TThreadsVariable {
  public:
    explicit TThreadsVariable(const char* value) {
        if (const char* old = std::getenv(Variable))
            old_ = old;
        if (value)
            setenv(Variable, value, 1);
        else
            unsetenv(Variable);
    }
    ~TThreadsVariable() {
        if (old_)
            setenv(Variable, old_->c_str(), 1);
        else
            unsetenv(Variable);
    }
    TThreadsVariable(const TThreadsVariable&) = delete;
    TThreadsVariable& operator=(const TThreadsVariable&) = delete;

  private:
    std::optional<std::string> old_;
};

TEST(WorkersTest, CpuMaxGivesTheQuotaInWholeCpus) {
    const std::pair<const char*, std::optional<unsigned>> cases[] = {
        {"max 100000\n", std::nullopt},
        {"150000 100000\n", 2},
        {"50000 100000", 1},
        {"200000 100000\n", 2},
        {"1000 100000\n", 1},
        {"800000 100000", 8},
        {"", std::nullopt},
        {"150000\n", std::nullopt},
        {"150000 100000 5\n", std::nullopt},
        {"0 100000\n", std::nullopt},
        {"150000 0\n", std::nullopt},
        {"-150000 100000\n", std::nullopt},
        {"15e4 100000\n", std::nullopt},
        {"max max\n", std::nullopt},
        {"99999999999999999999999 100000\n", std::nullopt},
    };
    for (const auto& [text, cpus] : cases)
        EXPECT_EQ(CpuMaxLimit(text), cpus) << text;
}

TEST(WorkersTest, CfsQuotaGivesTheQuotaInWholeCpus) {
    const std::tuple<const char*, const char*, std::optional<unsigned>> cases[] = {
        {"-1\n", "100000\n", std::nullopt},
        {"150000\n", "100000\n", 2},
        {"50000", "100000", 1},
        {"400000\n", "100000\n", 4},
        {"-2\n", "100000\n", std::nullopt},
        {"0\n", "100000\n", std::nullopt},
        {"150000\n", "0\n", std::nullopt},
        {"150000\n", "", std::nullopt},
        {"abc\n", "100000\n", std::nullopt},
        {"150000 1\n", "100000\n", std::nullopt},
    };
    for (const auto& [quota, period, cpus] : cases)
        EXPECT_EQ(CfsQuotaLimit(quota, period), cpus) << quota << " / " << period;
}

// A cgroup file system laid out in a folder: the limit is the smallest of the process's
// cgroup and of every cgroup above it.
TEST(WorkersTest, TheCgroupLimitIsTheSmallestOnTheWayToTheRoot) {
    struct TCase {
        const char* SelfCgroup;
        std::vector<std::pair<std::string, std::string>> Files;
        std::optional<unsigned> Cpus;
    };
    const TCase cases[] = {
        // The parent limits, the process's own cgroup does not.
        {"0::/user.slice/job\n",
         {{"user.slice/cpu.max", "200000 100000\n"}, {"user.slice/job/cpu.max", "max 100000\n"}},
         2},
        // The process's own cgroup limits more than its parent.
        {"0::/a/b\n", {{"a/cpu.max", "400000 100000\n"}, {"a/b/cpu.max", "50000 100000\n"}}, 1},
        // A container without a cgroup namespace: the path is not in its mount, whose root
        // is the container's cgroup.
        {"0::/docker/0123abcd\n", {{"cpu.max", "300000 100000\n"}}, 3},
        {"0::/free\n", {{"free/cpu.max", "max 100000\n"}}, std::nullopt},
        {"0::/damaged\n", {{"damaged/cpu.max", "lots\n"}}, std::nullopt},
        {"0::/\n", {}, std::nullopt},
        // A path that would leave the mount is read at its root alone.
        {"0::/../../elsewhere\n", {{"cpu.max", "100000 100000\n"}}, 1},
        // cgroup v1, the cpu controller mounted with cpuacct.
        {"5:memory:/job\n4:cpu,cpuacct:/job\n",
         {{"cpu,cpuacct/job/cpu.cfs_quota_us", "250000\n"},
          {"cpu,cpuacct/job/cpu.cfs_period_us", "100000\n"},
          {"cpu,cpuacct/cpu.cfs_quota_us", "-1\n"},
          {"cpu,cpuacct/cpu.cfs_period_us", "100000\n"}},
         3},
        {"4:cpu:/job\n",
         {{"cpu/job/cpu.cfs_quota_us", "-1\n"}, {"cpu/job/cpu.cfs_period_us", "100000\n"}},
         std::nullopt},
        // Only the cpu controller's quota counts.
        {"5:memory:/job\n",
         {{"memory/job/cpu.cfs_quota_us", "100000\n"},
          {"memory/job/cpu.cfs_period_us", "100000\n"}},
         std::nullopt},
        {"not a cgroup line\n::\n", {{"cpu.max", "100000 100000\n"}}, std::nullopt},
    };
    for (const TCase& test : cases) {
        TTempDir root;
        for (const auto& [name, text] : test.Files) {
            std::filesystem::create_directories((root.Path() / name).parent_path());
            root.Write(name, text);
        }
        EXPECT_EQ(CgroupCpuLimit(test.SelfCgroup, root.Path()), test.Cpus) << test.SelfCgroup;
    }
}

TEST(WorkersTest, ParseWorkerCountTakesWholeNumbersUpToTheMost) {
    const std::pair<const char*, std::optional<unsigned>> cases[] = {
        {"0", 0},
        {"1", 1},
        {"16", 16},
        {"256", 256},
        {"257", std::nullopt},
        {"99999999999", std::nullopt},
        {"-1", std::nullopt},
        {"", std::nullopt},
        {"x", std::nullopt},
        {"3x", std::nullopt},
        {" 3", std::nullopt},
        {"1.5", std::nullopt},
    };
    for (const auto& [text, count] : cases)
        EXPECT_EQ(ParseWorkerCount(text), count) << text;
}

// The option wins, then the environment, then the setting, then the CPUs the process may
// use; a value of the environment that is no count is passed over.
TEST(WorkersTest, WorkerCountTakesTheFirstChoiceGiven) {
    const unsigned automatic = [] {
        const TThreadsVariable unset(nullptr);
        return UsableCpus();
    }();
    struct TCase {
        unsigned Option;
        const char* Environment;
        std::int32_t Setting;
        unsigned Workers;
    };
    const TCase cases[] = {
        {3, "5", 7, 3},
        {0, "5", 7, 5},
        {0, nullptr, 7, 7},
        {0, "0", 7, 7},
        {0, "junk", 7, 7},
        {0, "9999", 7, 7},
        {0, "", 7, 7},
        {0, nullptr, 0, automatic},
        {0, nullptr, -4, automatic},
        {0, "garbage", 0, automatic},
        {0, nullptr, 100000, MaxWorkers},
        {1000, nullptr, 0, MaxWorkers},
    };
    for (const TCase& test : cases) {
        const TThreadsVariable variable(test.Environment);
        EXPECT_EQ(WorkerCount(test.Option, test.Setting), test.Workers)
            << test.Option << " " << (test.Environment ? test.Environment : "(unset)") << " "
            << test.Setting;
    }
}

// Under taskset -c 0 the process may use one CPU, however many the machine has.
TEST(WorkersTest, ANarrowedAffinityNarrowsTheWorkers) {
    cpu_set_t mask;
    CPU_ZERO(&mask);
    ASSERT_EQ(sched_getaffinity(0, sizeof mask, &mask), 0);
    if (CPU_COUNT(&mask) < 2)
        GTEST_SKIP() << "one CPU only";
    EXPECT_GE(UsableCpus(), 1u);
    int first = 0;
    while (!CPU_ISSET(first, &mask))
        ++first;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(first, &one);
        unsetenv(Variable);
        if (sched_setaffinity(0, sizeof one, &one) != 0)
            _exit(10);
        _exit(UsableCpus() != 1 ? 11 : WorkerCount(0, 0) != 1 ? 12 : 0);
    }
    const std::optional<int> status = WaitForChild(child, TDeadline("the narrowed child to end"));
    ASSERT_TRUE(status && WIFEXITED(*status));
    // 10: the mask was refused; 11: UsableCpus() was not 1; 12: WorkerCount(0, 0) was not 1.
    EXPECT_EQ(WEXITSTATUS(*status), 0);
}

} // namespace
