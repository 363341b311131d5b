#pragma once
// The build installed by `cmake --install` under the prefix /usr into a temporary DESTDIR,
// as the Debian package lays it out.

#include "support/TestFiles.h"

#include <filesystem>
#include <set>
#include <string>

class TInstallation {
  public:
    // Throws std::runtime_error with cmake's output when the installation fails.
    TInstallation();

    // The DESTDIR, which holds usr/.
    const std::filesystem::path& Root() const { return dir_.Path(); }
    // An installed path, relative to the prefix: "bin/quorvane-cli".
    std::filesystem::path Installed(const std::string& path) const;
    // Every installed file and link, relative to the DESTDIR ("usr/bin/quorvane-cli").
    std::set<std::string> Files() const;
    // Takes every right to write away, as in a system folder.
    void MakeReadOnly() const;

  private:
    TTempDir dir_;
};

// The long options that `quorvane-cli --help` lists, each once ("--json", ...).
std::set<std::string> HelpOptions(const std::filesystem::path& cli);
