#pragma once
// A log line read whole, each field its format has typed: what the counting reads of a line
// and the rest besides (identity, user, port, forwarded-for). A line is read
// into one only when asked (ReadLineRecord), so that counting, which reads a few fields,
// pays nothing for the others.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

struct TLogFormat;
struct TSplitLine;

struct TLineRecord {
    // Texts as written, quotes dropped; empty where the format has none or the line a "-".
    std::string_view Client = {};
    std::string_view Identity = {};
    std::string_view User = {};
    std::optional<std::int64_t> Time = {}; // seconds since 30 December 1899, as ReadLogTime reads
    std::string_view Method = {};
    std::string_view Target = {};
    std::string_view Protocol = {};
    int Status = 0; // none: 0
    std::optional<std::uint64_t> Bytes = {};
    std::string_view Referrer = {};
    std::string_view Agent = {};
    std::string_view VirtualHost = {}; // without its port
    unsigned Port = 0;                 // none: 0
    std::optional<std::chrono::microseconds> ResponseTime = {};
    std::string_view ForwardedFor = {};

    bool operator==(const TLineRecord&) const = default;
};

// Reads a line under its format into `record`, by way of `split`, which the views of the
// record may point into; false where SplitLogLine reads none.
bool ReadLineRecord(std::string_view line, const TLogFormat& format, TSplitLine& split,
                    TLineRecord& record);

// A text of a "-" is none: empty.
std::string_view NamedField(std::string_view field);
// A whole number of digits alone; none for anything else and past 64 bits.
std::optional<std::uint64_t> ReadWholeNumber(std::string_view text);
// A port number (up to 65535); 0 for anything else.
unsigned ReadPort(std::string_view text);
// A span of time written as a number of units of `unit` microseconds, with a fraction or not:
// "1500" of microseconds, "0.012" of seconds; none for anything else ("-", "0.01, 0.02").
std::optional<std::chrono::microseconds> ReadDuration(std::string_view text, std::int64_t unit);
