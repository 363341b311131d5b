/*
 * Settles the number of worker threads from an explicit choice or, failing that, from what the
 * system grants the process. The automatic count combines the affinity mask with the CPU quotas of
 * the process's cgroups, and the smaller one wins. Throughout the detection an empty optional
 * means "no limit known", so a source that is absent or malformed drops out without lowering the
 * result. The parsers take text and a root folder as arguments, which keeps them independent of
 * the real /proc and /sys; only UsableCpus names those paths.
 */
#include "core/Workers.h"

#include "core/Helpers.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#ifdef __linux__
#include <cerrno>
#include <sched.h>
#endif

namespace {

// The text split at blanks and line breaks.
std::vector<std::string_view> Words(std::string_view text) {
    // The words are views into `text`, so they must not outlive it.
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t begin = text.find_first_not_of(" \t\n", at);
        if (begin == std::string_view::npos)
            break;
        // Without a further blank the search gives npos, and the minimum turns that into the end
        // of the text.
        const std::size_t end = std::min(text.find_first_of(" \t\n", begin), text.size());
        words.push_back(text.substr(begin, end - begin));
        at = end;
    }
    return words;
}

// The whole text as a number; nothing for anything else.
template <typename T> std::optional<T> Number(std::string_view text) {
    T value{};
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character that does not fit, so "100x" parses as 100 with
    // `stop` short of the end and is refused here.
    if (text.empty() || error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

// A quota of microseconds per period as whole CPUs, rounded up: 1.5 CPUs take 2 threads.
std::optional<unsigned> QuotaCpus(std::uint64_t quota, std::uint64_t period) {
    // A zero period would divide by zero below, and a zero quota would come out as 0 CPUs.
    if (quota == 0 || period == 0)
        return std::nullopt;
    // The remainder is tested separately because adding period - 1 to the quota first could
    // overflow: 150000 / 100000 is 1, the rest of 50000 adds 1, giving 2.
    const std::uint64_t cpus = quota / period + (quota % period != 0 ? 1 : 0);
    return static_cast<unsigned>(
        std::min<std::uint64_t>(cpus, std::numeric_limits<unsigned>::max()));
}

// The start of a small file of the kernel's; empty when it cannot be read.
std::string SmallFileText(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::string text(4096, '\0');
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A file that did not open yields a count of 0 and so an empty text, which the parsers turn
    // into "no limit".
    text.resize(static_cast<std::size_t>(std::max<std::streamsize>(file.gcount(), 0)));
    return text;
}

// An empty side means no limit and gives way to the other; the result is empty only when both are.
std::optional<unsigned> Smaller(std::optional<unsigned> a, std::optional<unsigned> b) {
    if (!a)
        return b;
    if (!b)
        return a;
    return std::min(*a, *b);
}

// The smallest limit that `limitIn` finds in the folder of the cgroup `path` under `base`
// and in those above it, up to `base` itself. A path that would leave `base` (a cgroup
// outside the namespace shows as "/..") is read at `base` alone.
template <typename TLimitIn>
std::optional<unsigned> SmallestUpwards(const std::filesystem::path& base, std::string_view path,
                                        TLimitIn limitIn) {
    // The path begins with "/", and joining an absolute path would discard `base`, so the root is
    // stripped first. Normalising brings any leading ".." to the front, where the next check sees
    // it.
    std::filesystem::path relative = std::filesystem::path(path).relative_path().lexically_normal();
    if (!relative.empty() && *relative.begin() == "..")
        relative.clear();
    std::optional<unsigned> smallest;
    // A parent's quota binds its children too, so each level counts: "/a/b" reads base/a/b, base/a
    // and then base, the last one before the loop ends.
    for (;;) {
        smallest = Smaller(smallest, limitIn(base / relative));
        if (relative.empty() || relative == ".")
            break;
        relative = relative.parent_path();
    }
    return smallest;
}

// Counts the CPUs in the affinity mask of the calling thread; other platforms get nothing.
std::optional<unsigned> AffinityCpus() {
#ifdef __linux__
    // The mask may be wider than a cpu_set_t on a machine of very many CPUs.
    for (std::size_t cpus = 1024; cpus <= (std::size_t{1} << 20); cpus *= 2) {
        const std::unique_ptr<cpu_set_t, void (*)(cpu_set_t*)> set(
            CPU_ALLOC(cpus), [](cpu_set_t* s) { CPU_FREE(s); });
        if (!set)
            return std::nullopt;
        const std::size_t size = CPU_ALLOC_SIZE(cpus);
        CPU_ZERO_S(size, set.get());
        if (sched_getaffinity(0, size, set.get()) == 0) {
            const int count = CPU_COUNT_S(size, set.get());
            return count > 0 ? std::optional<unsigned>(static_cast<unsigned>(count)) : std::nullopt;
        }
        // EINVAL says the mask is too small for the kernel's, so the next pass doubles it; another
        // error would not go away with more room.
        if (errno != EINVAL)
            return std::nullopt;
    }
#endif
    return std::nullopt;
}

} // namespace

// "150000 100000" gives 2, "50000 100000" gives 1 and "max 100000" gives nothing.
std::optional<unsigned> CpuMaxLimit(std::string_view text) {
    const std::vector<std::string_view> words = Words(text);
    if (words.size() != 2)
        return std::nullopt;
    const std::optional<std::uint64_t> period = Number<std::uint64_t>(words[1]);
    if (!period || words[0] == "max")
        return std::nullopt;
    const std::optional<std::uint64_t> quota = Number<std::uint64_t>(words[0]);
    return quota ? QuotaCpus(*quota, *period) : std::nullopt;
}

std::optional<unsigned> CfsQuotaLimit(std::string_view quota, std::string_view period) {
    const std::vector<std::string_view> quotaWords = Words(quota), periodWords = Words(period);
    if (quotaWords.size() != 1 || periodWords.size() != 1)
        return std::nullopt;
    // Read as signed, unlike the period, so that -1 parses and can be told apart from malformed
    // text.
    const std::optional<std::int64_t> quotaValue = Number<std::int64_t>(quotaWords[0]);
    const std::optional<std::uint64_t> periodValue = Number<std::uint64_t>(periodWords[0]);
    // -1 is no limit; any other negative quota is no form the kernel writes.
    if (!quotaValue || !periodValue || *quotaValue <= 0)
        return std::nullopt;
    return QuotaCpus(static_cast<std::uint64_t>(*quotaValue), *periodValue);
}

// Goes through the text line by line and folds each hierarchy's limit into one minimum, so a
// system that mounts v1 and v2 side by side is covered. Lines that do not have the expected form
// are skipped.
std::optional<unsigned> CgroupCpuLimit(std::string_view selfCgroup,
                                       const std::filesystem::path& root) {
    std::optional<unsigned> smallest;
    std::size_t at = 0;
    while (at < selfCgroup.size()) {
        const std::size_t lineEnd = std::min(selfCgroup.find('\n', at), selfCgroup.size());
        const std::string_view line = selfCgroup.substr(at, lineEnd - at);
        at = lineEnd + 1;
        // "ID:CONTROLLERS:PATH"; the path may hold colons of its own.
        const std::size_t first = line.find(':');
        const std::size_t second =
            first == std::string_view::npos ? first : line.find(':', first + 1);
        if (second == std::string_view::npos)
            continue;
        const std::string_view id = line.substr(0, first);
        const std::string_view controllers = line.substr(first + 1, second - first - 1);
        const std::string_view path = line.substr(second + 1);
        // The controllers become a folder name under `root` further down, so a slash in them could
        // lead elsewhere.
        if (!path.starts_with('/') || controllers.find('/') != std::string_view::npos)
            continue;
        // The v2 hierarchy is the line with ID 0 and no controllers, such as "0::/user.slice".
        if (id == "0" && controllers.empty()) {
            smallest = Smaller(smallest, SmallestUpwards(root, path, [](const auto& folder) {
                                   return CpuMaxLimit(SmallFileText(folder / "cpu.max"));
                               }));
            continue;
        }
        // Split at commas so that "cpu" is compared as a whole name: "cpuset" or "cpuacct" alone
        // must not pass for it.
        const std::vector<std::string_view> names = [&] {
            std::vector<std::string_view> split;
            std::size_t from = 0;
            while (from <= controllers.size()) {
                const std::size_t comma = std::min(controllers.find(',', from), controllers.size());
                split.push_back(controllers.substr(from, comma - from));
                from = comma + 1;
            }
            return split;
        }();
        if (std::ranges::find(names, "cpu") == names.end())
            continue;
        // Mounted under the names of its controllers ("cpu,cpuacct"), often with a link
        // "cpu" to it.
        std::error_code error;
        std::filesystem::path base = root / std::string(controllers);
        if (!std::filesystem::is_directory(base, error))
            base = root / "cpu";
        smallest = Smaller(smallest, SmallestUpwards(base, path, [](const auto& folder) {
                               return CfsQuotaLimit(SmallFileText(folder / "cpu.cfs_quota_us"),
                                                    SmallFileText(folder / "cpu.cfs_period_us"));
                           }));
    }
    return smallest;
}

// An affinity mask of 8 CPUs with a quota of 1.5 gives 2.
unsigned UsableCpus() {
    std::optional<unsigned> cpus = AffinityCpus();
#ifdef __linux__
    cpus = Smaller(cpus, CgroupCpuLimit(SmallFileText("/proc/self/cgroup"), "/sys/fs/cgroup"));
#endif
    // hardware_concurrency() may return 0 when it cannot tell, hence the floor of 1.
    return std::max(1u, cpus.value_or(std::thread::hardware_concurrency()));
}

std::optional<unsigned> ParseWorkerCount(std::string_view text) {
    const std::optional<std::int32_t> count =
        WholeNumber(text, 0, static_cast<std::int32_t>(MaxWorkers));
    return count ? std::optional<unsigned>(static_cast<unsigned>(*count)) : std::nullopt;
}

// At each stage a count of 0 means "not decided yet" and lets the next source speak.
unsigned WorkerCount(unsigned option, std::int32_t setting) {
    unsigned count = option;
    if (count == 0) {
        const char* variable = std::getenv("QUORVANE_THREADS");
        // An unreadable value becomes 0, the same as an unset variable, and falls through to the
        // setting.
        count = variable ? ParseWorkerCount(variable).value_or(0) : 0;
    }
    if (count == 0 && setting > 0)
        count = static_cast<unsigned>(setting);
    if (count == 0)
        count = UsableCpus();
    // Brings large requests down to the limit: an option of 1000 runs 256 workers.
    return std::clamp(count, 1u, MaxWorkers);
}
