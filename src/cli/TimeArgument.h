// The times of --from and --to.

#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// YYYY-MM-DD, then optionally T (or a blank) and HH:MM or HH:MM:SS, in whole seconds since
// 30 December 1899; a date alone is its first second, or its last with `endOfDay`.
std::optional<std::int64_t> ParseIsoTime(std::string_view text, bool endOfDay);
