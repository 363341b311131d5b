#pragma once
// Splits NCSA common and combined log lines into fields and recognises their shape.

#include "core/Unit_Util.h"

#include <string>
#include <string_view>

inline constexpr std::string_view NcsaShortTag = "NCSA_SHORT"; // common: 6 separators
inline constexpr std::string_view NcsaLongTag = "NCSA_LONG";   // combined: 8 separators

// Whether the character at `at` of a quoted text is escaped: an odd number of backslashes
// stands right before it, since they escape each other in pairs. The run never reaches
// back past the opening quote.
inline bool EscapedInQuotes(std::string_view text, std::size_t at) {
    std::size_t from = at;
    while (from > 0 && text[from - 1] == '\\')
        --from;
    return (at - from) % 2 == 1;
}

// "NCSA_SHORT" for a line with 6 separators, "NCSA_LONG" for 8, "" for any other count.
// The line's last character is not looked at, so a trailing blank does not count.
std::string_view DetectLogFormat(std::string_view line);

// With a non-empty tag: splits the line and stores fields 3, 5, 6 and 4 in `out`
// (LogTime, Status, Bytes, Request) and returns true. With an empty tag: false.
bool ParseLogLine(std::string_view line, std::string_view tag, TLogLineStruct& out);

// A line split for counting, without copies: each field a view into the line or, where
// blanks or quotes were dropped from it, into Joined. The views stay valid while the line
// does and until the next split into the same object.
struct TSplitLine {
    TLogLineView Fields;
    std::string_view Host; // field 0
    std::string_view Rest; // the line after field 6: referrer and agent of a combined line
    std::string Joined;    // the fields that were put together from pieces
};
// With a non-empty tag: splits the line into `out` and returns true. With an empty tag: false.
bool SplitLogLine(std::string_view line, std::string_view tag, TSplitLine& out);

// What a line holds beyond the four fields the counting reads.
struct TLineDetails {
    std::string Host;      // field 0
    std::string_view Rest; // the line after field 6: referrer and agent of a combined line
};
// ParseLogLine that also keeps field 0 and the rest of the line after field 6.
bool ParseLogLine(std::string_view line, std::string_view tag, TLogLineStruct& out,
                  TLineDetails& details);
bool ParseLogLine(std::string_view line, std::string_view tag);
