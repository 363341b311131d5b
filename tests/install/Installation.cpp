/*
 * Runs cmake's install step into a temporary folder at construction, then lists, locates or
 * write-protects what landed there. Paths handed out start from that folder, so the system's own
 * /usr stays untouched.
 */
#include "Installation.h"

#include "support/RunProgram.h"

#include <regex>
#include <stdexcept>

namespace fs = std::filesystem;

TInstallation::TInstallation() {
    const TProgramRun run = RunProgram({"env", "DESTDIR=" + Root().string(), QUORVANE_CMAKE,
                                        "--install", QUORVANE_BUILD_DIR, "--prefix", "/usr"});
    if (run.Status != 0)
        throw std::runtime_error("cmake --install failed:\n" + run.Output);
}

fs::path TInstallation::Installed(const std::string& path) const {
    return Root() / "usr" / path;
}

std::set<std::string> TInstallation::Files() const {
    std::set<std::string> files;
    // is_directory() follows links, so the second test keeps a link to a folder in the list; the
    // iterator does not descend into it.
    for (const auto& entry : fs::recursive_directory_iterator(Root()))
        if (!entry.is_directory() || entry.is_symlink())
            files.insert(fs::relative(entry.path(), Root()).string());
    return files;
}

void TInstallation::MakeReadOnly() const {
    constexpr auto write =
        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    for (const auto& entry : fs::recursive_directory_iterator(Root()))
        fs::permissions(entry.path(), write, fs::perm_options::remove);
    // The iterator yields only what lies below the root, so the root itself needs its own call.
    fs::permissions(Root(), write, fs::perm_options::remove);
}

std::set<std::string> HelpOptions(const fs::path& cli) {
    const std::string help = RunProgram({cli.string(), "--help"}).Output;
    std::set<std::string> options;
    // The match stops at the first character outside a-z and "-", so "--name=VALUE" gives
    // "--name"; the set drops repeats.
    const std::regex option(R"(--[a-z][a-z-]*)");
    for (auto it = std::sregex_iterator(help.begin(), help.end(), option);
         it != std::sregex_iterator(); ++it)
        options.insert(it->str());
    return options;
}
