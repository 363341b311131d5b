#pragma once
// The analysis command (Analysis > Start, the toolbar's start button, and after a download
// that asked for it): the Analysis dialog with its detour through the Options dialog, one
// progress window per listed file in list order, the report window, then the report's start
// page in the browser. Every window opens through ShowModalForm.

#include <string>
#include <vector>

// The whole command over the paths of the log list, in list order; an empty list does
// nothing. A Cancel in a progress window ends it after that file, with no report.
void RunAnalysisCommand(const std::vector<std::string>& logFiles);
