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

fs::path ShareFolder(const std::string& appDir) {
    return (fs::path(appDir) / QUORVANE_SHARE_FROM_BIN).lexically_normal();
}

// An installed program: its files lie in the share folder, not beside it.
bool RunsInstalled(const std::string& appDir) {
    return !Exists(fs::path(appDir) / "template") && Exists(ShareFolder(appDir));
}

// The program folder when it keeps the user's files, else the user's folder under the XDG
// base folder.
std::string UserFolder(const std::string& appDir, const char* variable, std::string_view fallback) {
    if (KeepsUserFilesBeside(appDir))
        return appDir;
    return (BaseFolder(variable, fallback) / ProgramFolderName).string();
}

} // namespace

std::string ExecutableFolder() {
    std::error_code error;
    const fs::path executable = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::current_path().string() : executable.parent_path().string();
}

// An installed program uses the user's folders even where it could write its own (run by
// root, or from a prefix of the user's), so that its bin/ holds programs alone.
bool KeepsUserFilesBeside(const std::string& appDir) {
    return access(appDir.c_str(), W_OK) == 0 && !RunsInstalled(appDir);
}

std::string ProgramFile(std::string_view name, const std::string& appDir) {
    const fs::path beside = fs::path(appDir) / name;
    if (Exists(beside))
        return beside.string();
    const fs::path installed = ShareFolder(appDir) / name;
    return Exists(installed) ? installed.string() : beside.string();
}

std::string SettingsFolder(const std::string& appDir) {
    return UserFolder(appDir, "XDG_CONFIG_HOME", ".config");
}

std::string DataFolder(const std::string& appDir) {
    return UserFolder(appDir, "XDG_DATA_HOME", ".local/share");
}
