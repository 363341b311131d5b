#pragma once
// The name of the current log project and the main window's caption that shows it. The
// window applies a result only after the project file was read or written, so a failed
// read or write leaves the name and the caption as they were.

#include <string>

struct TProjectFile {
    std::string Path;        // the current project's file
    std::string ProjectName; // for ProjectInfo.ProjectName
    std::string Caption;     // the main window's caption
};

// After a project file was opened: the name is its path without the last four characters,
// and the caption is "Quorvane - " and that name.
TProjectFile ProjectAfterOpen(const std::string& projectPath);

// For the file chosen in the save dialog: a name whose last four characters are not
// ".qlx" (letter case ignored) gets ".qlx" appended to the path and names the project as
// typed; otherwise the project is named without them. Either way without the folder. The
// caption is "Quorvane", the version ("1.1.0"), " - " and the name.
TProjectFile ProjectAfterSaveAs(const std::string& chosenPath);

// The caption when no project is current: "Quorvane".
std::string CaptionWithoutProject();
