// The exit statuses of quorvane-cli, as its help tells them.

#pragma once

inline constexpr int ExitOk = 0;
// A file, a download, a report, a partial result or a state failed.
inline constexpr int ExitFileError = 1;
inline constexpr int ExitUsage = 2;
