#pragma once
// Real files on disk for tests: a fresh temporary folder per test, removed afterwards.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class TTempDir {
  public:
    TTempDir();
    ~TTempDir();
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // Writes `content` byte for byte to `name` inside the folder and returns its path.
    std::string Write(const std::string& name, std::string_view content) const;

  private:
    std::filesystem::path path_;
};

// The bytes of the file; throws std::runtime_error naming it when it cannot be read, and so
// fails the test.
std::string ReadWholeFile(const std::filesystem::path& path);

// How often `part` occurs in `text`, overlapping occurrences included.
std::size_t CountOf(std::string_view text, std::string_view part);

// The path of the file `name` of tests/data (a path within it); throws std::runtime_error
// naming the path when it is not there, and so fails the test.
std::string TestDataFile(const std::string& name);
// The path of a real log of tests/data/real, as TestDataFile gives it.
std::string RealLog(const std::string& name);
// The country database shipped with the program (resources/geoip), as TestDataFile gives it.
std::string ShippedCountryDatabase();

// `text` compressed by the gzip program with `options`, as one member; throws
// std::runtime_error when gzip fails.
std::string Gzip(std::string_view text, const std::vector<std::string>& options = {});

// Runs `task` in a child process and gives the text it returned, or "child failed". When
// the tests run as root the child has the rights of user and group "nobody" (65534), since
// root passes every permission check: a read-only file or folder refuses only others. Such a
// child sees a test's files where their folders are open to others, as those of TTempDir
// are under the usual umask.
std::string RunWithoutRoot(const std::function<std::string()>& task);

// Runs `task` as RunWithoutRoot does, in a child process that calls `prepare` first (to
// set a limit of its own, say); "child failed" when `prepare` gives false.
std::string RunInChild(const std::function<std::string()>& task,
                       const std::function<bool()>& prepare);
