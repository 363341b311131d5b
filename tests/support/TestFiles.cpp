/*
 * Gives tests their files and runs tasks in forked children. A child sends its text through a pipe
 * and reports success by its exit status; the parent reads to the end first and then collects the
 * status, both under one deadline. Failures to set up files are thrown, while those of a child
 * come back as text.
 */
#include "support/TestFiles.h"

#include "support/Deadline.h"
#include "support/RunProgram.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

TTempDir::TTempDir() {
    std::random_device random;
    const auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate = base / ("quorvane-test-" + std::to_string(random()));
        // False means that the name is taken, so another number is tried; a folder that already
        // existed is never adopted, as the destructor removes everything in it.
        if (std::filesystem::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TTempDir::~TTempDir() {
    std::error_code ignored;
    // Tests may leave read-only entries behind; make them writable so they can go.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored))
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
    // The iteration above gives only what is inside the folder, not the folder itself.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

std::string TTempDir::Write(const std::string& name, std::string_view content) const {
    const auto path = path_ / name;
    std::ofstream out(path, std::ios::binary);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
    return path.string();
}

std::string ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

std::string TestDataFile(const std::string& name) {
    const auto path = std::filesystem::path(QUORVANE_TEST_DATA) / name;
    if (!std::filesystem::is_regular_file(path))
        throw std::runtime_error("missing test data: " + path.string());
    return path.string();
}

std::string RealLog(const std::string& name) {
    return TestDataFile("real/" + name);
}

std::string ShippedCountryDatabase() {
    return TestDataFile("../../resources/geoip/geo-whois-asn-country.mmdb");
}

// Searching on from at + 1 counts overlaps: "aa" is found twice in "aaa". An empty part matches at
// each position and at the end, so it gives the size plus one.
std::size_t CountOf(std::string_view text, std::string_view part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string_view::npos;
         at = text.find(part, at + 1))
        ++count;
    return count;
}

std::string RunWithoutRoot(const std::function<std::string()>& task) {
    return RunInChild(task, [] {
        constexpr id_t Nobody = 65534;
        // Groups go first and the user last, since a process that is no longer root may not change
        // its groups. Without root there is nothing to give up.
        return ::geteuid() != 0 ||
               (::setgroups(0, nullptr) == 0 && ::setresgid(Nobody, Nobody, Nobody) == 0 &&
                ::setresuid(Nobody, Nobody, Nobody) == 0);
    });
}

std::string RunInChild(const std::function<std::string()>& task,
                       const std::function<bool()>& prepare) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return "no pipe";
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        return "no child";
    }
    // The child leaves only through _exit, so it does not run the exit handlers or flush the stdio
    // buffers it copied from the test process.
    if (child == 0) {
        ::close(pipeEnds[0]);
        if (!prepare())
            ::_exit(1);
        const std::string text = task();
        const bool sent =
            ::write(pipeEnds[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
        ::_exit(sent ? 0 : 1);
    }
    ::close(pipeEnds[1]);
    // Reading comes before waiting: a child whose text is larger than the pipe holds blocks in
    // write until the parent reads, and would not end otherwise.
    const TDeadline deadline("the child process to end");
    std::string text;
    ReadToEnd(pipeEnds[0], text, deadline);
    ::close(pipeEnds[0]);
    // If reading ran into the deadline, a child still running is killed here, alone, since it
    // stays in the group of the tests. The failure is not added twice.
    const std::optional<int> status = WaitForChild(child, deadline);
    return status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0 ? text : "child failed";
}

std::string Gzip(std::string_view text, const std::vector<std::string>& options) {
    TTempDir dir;
    std::vector<std::string> args = {"gzip", "-c"};
    args.insert(args.end(), options.begin(), options.end());
    // The folder lives until the function returns, so the file is there while gzip runs.
    args.push_back(dir.Write("text", text));
    // Standard error is dropped so that no message of gzip mixes with the compressed bytes.
    const TProgramRun run = RunProgram(args, false);
    if (run.Status != 0)
        throw std::runtime_error("gzip failed");
    return run.Output;
}
