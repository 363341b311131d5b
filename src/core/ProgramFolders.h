#pragma once
// Where the program finds its own files and keeps the user's. The program folder (AppDir,
// the folder of the executable) comes first: a build folder holds everything beside the
// executables and is used as it is. An installed program finds its read-only files in the
// share folder of its prefix (<prefix>/share/quorvane, reached from <prefix>/bin). Where the
// program folder cannot be written, or the program runs installed, qlx.ini lies in
// $XDG_CONFIG_HOME/quorvane (default ~/.config/quorvane) and the default report and
// download folders in $XDG_DATA_HOME/quorvane (default ~/.local/share/quorvane).

#include "core/Unit_Util.h"

#include <string>
#include <string_view>

// The folder of the running program's executable, without a trailing separator; the
// working folder when the system does not tell.
std::string ExecutableFolder();

// The program's file or folder `name`, a path relative to the program folder
// ("english.tip", "template/english"): beside the executable when it is there, else in the
// installed share folder when it is there, else beside the executable (where a message
// about it then points).
std::string ProgramFile(std::string_view name, const std::string& appDir = AppDir);

// Whether qlx.ini and the default report and download folders lie in the program folder
// itself: when it can be written and holds the program's templates or has no share folder
// beside it.
bool KeepsUserFilesBeside(const std::string& appDir = AppDir);
// The folder of qlx.ini: the program folder when it keeps the user's files, else the
// user's configuration folder.
std::string SettingsFolder(const std::string& appDir = AppDir);
// The folder of the default report folder and of DownloadFiles: the program folder when it
// keeps the user's files, else the user's data folder.
std::string DataFolder(const std::string& appDir = AppDir);
