#include "core/ProgramFolders.h"

#include <cstdlib>
#include <filesystem>

#include <pwd.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr std::string_view ProgramFolderName = "quorvane";

bool Exists(const fs::path& path) {
    std::error_code error;
    return fs::exists(path, error);
}

// The user's home: $HOME, else the home of the account.
fs::path HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    const passwd* account = getpwuid(getuid());
    return account && account->pw_dir ? account->pw_dir : "/";
}

// An XDG base folder: the variable when it holds an absolute path (a relative one is
// ignored), else `fallback` under the home.
fs::path BaseFolder(const char* variable, std::string_view fallback) {
    if (const char* value = std::getenv(variable); value && fs::path(value).is_absolute())
        return value;
    return HomeFolder() / fallback;
}

// The program folder, or the user's folder under the XDG base folder when the program
// folder cannot be written.
std::string WritableFolder(const std::string& appDir, const char* variable,
                           std::string_view fallback) {
    if (access(appDir.c_str(), W_OK) == 0)
        return appDir;
    return (BaseFolder(variable, fallback) / ProgramFolderName).string();
}

} // namespace

std::string ExecutableFolder() {
    std::error_code error;
    const fs::path executable = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::current_path().string() : executable.parent_path().string();
}

std::string ProgramFile(std::string_view name, const std::string& appDir) {
    const fs::path beside = fs::path(appDir) / name;
    if (Exists(beside))
        return beside.string();
    const fs::path installed =
        (fs::path(appDir) / QUORVANE_SHARE_FROM_BIN / name).lexically_normal();
    return Exists(installed) ? installed.string() : beside.string();
}

std::string SettingsFolder(const std::string& appDir) {
    return WritableFolder(appDir, "XDG_CONFIG_HOME", ".config");
}

std::string DataFolder(const std::string& appDir) {
    return WritableFolder(appDir, "XDG_DATA_HOME", ".local/share");
}
