#pragma once
// Real files on disk for tests: a fresh temporary folder per test, removed afterwards.

#include <filesystem>
#include <string>
#include <string_view>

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

std::string ReadWholeFile(const std::filesystem::path& path);

// How often `part` occurs in `text`, overlapping occurrences included.
std::size_t CountOf(std::string_view text, std::string_view part);

// A file of the real logs that came with the project.
std::string RealLog(const std::string& name);
