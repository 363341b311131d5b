#pragma once
// How many worker threads a run reads with. By default as many as the CPUs the process may
// really use: under taskset or in a container limited to 2 CPUs, starting one thread per
// core of the machine only makes the threads wait for each other.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

// The most workers a run starts, whatever it is asked for.
inline constexpr unsigned MaxWorkers = 256;

// The CPUs that the text of a cgroup v2 "cpu.max" file ("QUOTA PERIOD", in microseconds)
// allows: the quota over the period, rounded up; nothing for "max" (no limit) and for text
// of any other form.
std::optional<unsigned> CpuMaxLimit(std::string_view text);
// The same for the texts of the cgroup v1 files cpu.cfs_quota_us and cpu.cfs_period_us; a
// quota of -1 is no limit.
std::optional<unsigned> CfsQuotaLimit(std::string_view quota, std::string_view period);

// The smallest CPU limit of the cgroups that `selfCgroup` (the text of /proc/self/cgroup)
// names and of every cgroup above them, read from the cgroup file systems mounted under
// `root`: cgroup v2 at `root` itself, cgroup v1 in the folder of the cpu controller. Nothing
// where no limit is set or none can be read.
std::optional<unsigned> CgroupCpuLimit(std::string_view selfCgroup,
                                       const std::filesystem::path& root);

// The CPUs this process may use: the smaller of its affinity mask and its cgroup's CPU
// quota, at least 1; std::thread::hardware_concurrency() where neither can be read.
unsigned UsableCpus();

// A worker count as a person writes it: a whole number from 0 (automatic) to MaxWorkers;
// nothing for any other text.
std::optional<unsigned> ParseWorkerCount(std::string_view text);

// The workers a run uses, 1 to MaxWorkers: `option` when not 0 (quorvane-cli --threads);
// else the environment variable QUORVANE_THREADS when it holds a count other than 0 (any
// other value is ignored), so that a whole test suite can run at one count; else `setting`
// (the "Threads" setting) when above 0; else UsableCpus().
unsigned WorkerCount(unsigned option, std::int32_t setting);
