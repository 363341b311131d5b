#pragma once
// The quick look at the head of a file that decides whether it may enter the log list, and
// the date of its first entry for the list's "Time Range" column. The head is the first
// `ProbeSize` bytes of the log's text, decompressed for a compressed file (ReadLogHead), of
// which only as much is read as that takes, however large the file is.

#include "analysis/Tokenizer.h"

#include <string>

// What the probe made of a file.
enum class TProbeVerdict {
    Supported,
    Missing,    // no file by that name
    Unreadable, // no regular file, or it cannot be opened, or its first read fails
    Unsupported,
};
struct TProbeOutcome {
    TProbeVerdict Verdict = TProbeVerdict::Unsupported;
    // Why it is refused: the system's reason for a file that cannot be looked at ("File not
    // found: ...", "Cannot open file ...: Permission denied", "... not a regular file", "Read
    // error on file ..."), "Unsupported file format : " and the path for one of no known
    // kind; empty when it is supported.
    std::string Refusal;
};

// Whether the file looks like a web server log of a known kind: IIS W3C extended,
// comma-separated, or NCSA common or combined, by the head of its text (a marker in it, or
// first lines in a format of analysis/formats, whose requests need not name "HTTP/"); gzip content
// is known by its first bytes, whatever the file's name. ".zip" files, and whatever is not a
// regular file (a folder, a pipe, a device), are refused unread; a file that cannot be read
// is refused, and a compressed one is judged by its text up to any damage.
// With `format` set (the run's), also a file whose first lines it reads.
TProbeOutcome ProbeLogFile(const std::string& path, const TLogFormat& format = {});
bool IsSupportedLogFile(const std::string& path);

// The date of the log's first entry, such as "Oct 10, 2000"; empty when none is found.
// A month field that is not a decimal number (a date written in another layout) gives an
// empty text, while a number outside 1 to 12 only leaves the month name out.
std::string GetTimeRangeText(const std::string& path);

// The date of the entry on the last line of a plain log, in the same form, by that line's
// own layout (NCSA, comma-separated or W3C extended); empty for a compressed file, whose
// end would take reading all of it, and when the line holds no date.
std::string GetLastEntryDateText(const std::string& path);

// "Jan" to "Dec" for a text holding the decimal number 1 to 12; empty for any other text.
std::string MonthNumberToName(const std::string& text);
