#pragma once
// The "&Help" buttons of the dialogs: the help file beside the program file.

// OpenHelpFile with the full path of the program file in AppDir.
void OpenProgramHelpFile();
