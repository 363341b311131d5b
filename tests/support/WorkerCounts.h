#pragma once
// The worker counts the tests read at, whatever the machine: one, a few, an odd number, and
// more than the chunks a reading holds.

inline constexpr unsigned WorkerCounts[] = {1, 2, 7, 16, 64};
