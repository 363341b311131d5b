#pragma once
// What the tests of hostile inputs share: a small tmpfs for a disk that fills up or refuses
// every write, and the admission of a file as the log list makes it.

#include <filesystem>
#include <string>

// A tmpfs of `bytes` mounted on an existing folder for the life of the object. Mounting
// needs root with CAP_SYS_ADMIN (the tests and CI run as root); Refusal() says why it
// failed otherwise, for the test to skip.
class TTmpfs {
  public:
    TTmpfs(const std::filesystem::path& folder, std::size_t bytes);
    ~TTmpfs();
    TTmpfs(const TTmpfs&) = delete;
    TTmpfs& operator=(const TTmpfs&) = delete;

    const std::string& Refusal() const { return refusal_; }
    // From now on every write is refused, even to root.
    void MakeReadOnly();
    // Fills what is left of the disk with one file, but for about `left` bytes.
    void Fill(std::size_t left = 0);

  private:
    std::filesystem::path folder_;
    std::string options_;
    std::string refusal_;
};

// The message the log list gives when it refuses the file; empty when it admits it.
std::string AdmissionMessageOf(const std::string& path);
