#pragma once
// The help of the windows: the page of the window that asks, beside the program file.

#include "desktop/widgets/ShellHelpers.h"

#include <string_view>

// OpenHelpFile with the full path of the program file in AppDir.
void OpenProgramHelpFile(std::string_view topic = HelpContents);
