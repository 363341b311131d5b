#pragma once
// The helpers that reach the desktop: the help file, documents and web addresses, and the
// folder picker. None of them reports a failure: a target that cannot be opened, a missing
// help file or a cancelled choice simply does nothing.

#include <QUrl>

#include <functional>
#include <string>
#include <string_view>

// The help pages of the windows, each a file of the folder "help" of the program's files.
inline constexpr std::string_view HelpContents = "index.htm";
inline constexpr std::string_view HelpAnalysis = "analysis.htm";
inline constexpr std::string_view HelpSettings = "settings.htm";
inline constexpr std::string_view HelpDownload = "download.htm";
inline constexpr std::string_view HelpLogList = "loglist.htm";

// Opens the help page `topic` (ProgramFile "help/<topic>" of the folder of the program file
// `programPath`) in the browser, when that page exists. On Windows, the compiled help file
// "qlx.chm" at its start page.
void OpenHelpFile(const std::string& programPath, std::string_view topic = HelpContents);

// Opens a web address, "mailto:" address or local file in the program the desktop chooses.
void ShellOpen(const std::string& target);

// Shows the folder picker titled "Select Directory"; `folder` receives the chosen folder
// and stays as it was when the user cancels.
void SelectFolder(std::string& folder);

// The last step of OpenHelpFile and ShellOpen, handing the address to the desktop. Tests
// that run without a desktop put a recorder in its place; returns the one it replaced.
using TUrlOpener = std::function<void(const QUrl&)>;
TUrlOpener SetUrlOpener(TUrlOpener opener);
