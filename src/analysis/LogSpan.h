#pragma once
// The times a log spans, as a run reads them: the time of its first line that carries one
// and of its last, shifted by the local time adjustment. The first comes from the head of
// the text, the last from the tail of a plain file, so that a log of any size is looked at
// in a moment; a compressed log is not read to its end, and its span is its first time.

#include <cstdint>
#include <optional>
#include <string>

struct TLogSpan {
    std::int64_t First = 0; // whole seconds since 30 December 1899
    std::int64_t Last = 0;
};

// Nothing when no line of the head carries a time that can be read, or the file cannot be
// read.
std::optional<TLogSpan> ReadLogSpan(const std::string& path, std::int64_t shiftSeconds);
