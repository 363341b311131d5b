#pragma once
// The time field of a log line.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// "[10/Oct/2000:13:55:36-0700]" -> "10/10/2000 13:55:36"
std::string LogTimeToText(std::string_view logTime);
// The instant of a line's time field in whole seconds since 30 December 1899: an NCSA time
// ("[10/Oct/2000:13:55:36-0700]", the zone not applied) or the date and time of a W3C line
// ("2026-12-16 10:00:00", as SplitLogLine puts them together); none when it names no instant.
std::optional<std::int64_t> ReadLogTime(std::string_view logTime);
// Why ReadLogTime found no instant: "'<time>' is not a valid date and time", the time of a
// W3C line as it is, an NCSA time as LogTimeToText gives it.
std::string LogTimeFault(std::string_view logTime);
