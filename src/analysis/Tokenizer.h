#pragma once
// Splits log lines into fields and recognises the format of a log: NCSA common and combined
// (with more fields after the combined ones too), the same with the virtual host in front,
// W3C extended, whose "#Fields:" lines name the fields of the lines after them, and a format
// string the user gave (formats/UserFormat.h). The formats, each a unit with its name and
// samples, are listed in formats/LogFormats.h, which detection over a file's first lines
// and the probe go through.

#include "core/Unit_Util.h"

struct TUserFormat;

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

inline constexpr std::string_view NcsaShortTag = "NCSA_SHORT";   // common: 6 separators
inline constexpr std::string_view NcsaLongTag = "NCSA_LONG";     // combined: 8 or more
inline constexpr std::string_view VhostShortTag = "VHOST_SHORT"; // virtual host, then common
inline constexpr std::string_view VhostLongTag = "VHOST_LONG";   // virtual host, then combined
inline constexpr std::string_view W3cTag = "W3C_EXTENDED";

// How a format's lines are read: by field number (NCSA), by field number one place further
// on (virtual host first), or by the names of the last "#Fields:" line (W3C).
// A format string the user gave is read by its compiled fields (User).
enum class TLogShape : std::uint8_t { None, Ncsa, VirtualHost, W3c, User };

// The fields of a W3C line the program reads, by their place among the line's fields.
enum class TW3cField : std::uint8_t {
    Date,
    Time,
    ClientIp,
    UriStem,
    UriQuery,
    Status,
    Bytes,
    Referrer,
    Agent,
    Method,  // cs-method
    Version, // cs-version: the protocol
    User,    // cs-username: counted (the users), and read into a line's record
    // Read into a line's record alone (formats/LineRecord.h), not counted; but time-taken,
    // read as the line's response time where the lines have it.
    ServerPort,   // s-port
    TimeTaken,    // time-taken: milliseconds
    Host,         // cs-host
    ForwardedFor, // cs(X-Forwarded-For)
    Count
};
// The fields before User, which the counting reads.
inline constexpr std::size_t CountedW3cFields = static_cast<std::size_t>(TW3cField::User);
inline constexpr std::uint8_t NoW3cField = 255;
using TW3cFields = std::array<std::uint8_t, static_cast<std::size_t>(TW3cField::Count)>;
using TW3cValues = std::array<std::string_view, static_cast<std::size_t>(TW3cField::Count)>;
// The fields of a W3C line by the places `at` gives them, the first `wanted` of them (quotes
// dropped; a field the line does not reach empty, at the line's end).
TW3cValues ReadW3cValues(std::string_view line, const TW3cFields& at, std::size_t wanted);

// A log file's format as far as its lines have told it; none until a line sets it.
struct TLogFormat {
    std::string_view Tag; // one of the tags above; empty: not set
    // The name of the format unit the user chose ("nginx"), which may share its tag with
    // another; empty: the first unit of the tag.
    std::string_view Name;
    TLogShape Shape = TLogShape::None;
    TW3cFields Fields{};      // W3C: the place of each field, NoW3cField when the line has none
    bool FieldsNamed = false; // a "#Fields:" line named them, also before the format is set
    // While the format is not set: the tag of the format that read the file's first lines
    // best (FormatOfFirstLines), which the line that sets a format sets; empty: none.
    std::string_view Preferred;
    // User: the compiled format string, which is the tag.
    std::shared_ptr<const TUserFormat> User;

    TLogFormat() = default;
    // The format of a tag; "W3C_EXTENDED" without any field.
    TLogFormat(std::string_view tag); // NOLINT(google-explicit-constructor)
    // The format of a compiled format string.
    explicit TLogFormat(std::shared_ptr<const TUserFormat> user);
    bool empty() const { return Shape == TLogShape::None; }
    // Set for good: every later line is read by it, none changes it.
    bool Settled() const {
        return Shape == TLogShape::Ncsa || Shape == TLogShape::VirtualHost ||
               Shape == TLogShape::User;
    }
};

// Whether the character at `at` of a quoted text is escaped: an odd number of backslashes
// stands right before it, since they escape each other in pairs. The run never reaches
// back past the opening quote.
inline bool EscapedInQuotes(std::string_view text, std::size_t at) {
    std::size_t from = at;
    while (from > 0 && text[from - 1] == '\\')
        --from;
    return (at - from) % 2 == 1;
}

// The format a line sets in a file whose format is not set yet: "NCSA_SHORT" for a line with
// 6 separators, "NCSA_LONG" for 8; for more than 8, "NCSA_LONG" when fields 3 to 8 have the
// combined shape and "VHOST_LONG" when field 0 is a host name (with an optional ":port")
// and fields 1 to 9 have it; "VHOST_SHORT" for 7 separators, a host name and fields 1 to 7
// of the common shape; none for any other line and for a "#Fields:" line. The line's last
// character is not looked at, so a trailing blank does not count.
TLogFormat DetectLogFormat(std::string_view line);

// Follows the format of a file over one of its lines: while it is not set, the line may set
// it (the preferred format, when there is one, in place of the one the line has); a "#Fields:" line
// names the fields of the lines after it, and once one has, the first line that is no "#" line sets
// "W3C_EXTENDED", unless it has the shape of an NCSA format (6 or 8 separators set one only then).
// Under W3C a "#Fields:" line names the fields anew. Whether the line is one to count: "#" lines of
// a W3C log are not, nor lines before the format is set.
bool FollowUnsetOrW3cFormat(std::string_view line, TLogFormat& format);
inline bool FollowLogFormat(std::string_view line, TLogFormat& format) {
    // Once set, an NCSA format reads every line by field number: one test a line.
    if (format.Settled())
        return true;
    return FollowUnsetOrW3cFormat(line, format);
}

// With a format: splits the line and stores its time, status, bytes and request in `out`
// (fields 3, 5, 6 and 4 of an NCSA line) and returns true. With none: false.
bool ParseLogLine(std::string_view line, const TLogFormat& format, TLogLineStruct& out);

// The referrer and agent of a line as written ("-" and empty give nothing).
struct TRefererAgent {
    std::string_view Referrer;
    std::string_view Agent;
};

// A line split for counting, without copies: each field a view into the line or, where
// blanks or quotes were dropped from it or it was put into the form of an NCSA field, into
// Joined. The views stay valid while the line does and until the next split into the same
// object.
struct TSplitLine {
    TLogLineView Fields;
    std::string_view Host;        // the client: field 0, after the virtual host, or c-ip
    std::string_view VirtualHost; // field 0 of a virtual-host line, without its port
    // NCSA: the line after the bytes field, with the quoted referrer and agent of a combined
    // line. A W3C line has none: its referrer and agent are fields of their own, in Named.
    std::string_view Rest;
    TRefererAgent Named;
    // The request's method and protocol as written (its target is Fields.Target); empty
    // where the line gives none.
    std::string_view Method;
    std::string_view Protocol;
    std::string_view User; // the authenticated user as written ("-": none); empty where none
    // The time the server took to answer, where the format has one and the line a readable
    // one (W3C time-taken, a format string's %D, %T, $request_time, ...).
    std::optional<std::chrono::microseconds> ResponseTime;
    std::string Joined; // the fields that were put together from pieces
};
// With a format: splits the line into `out` and returns true. With none, and for a line that
// a compiled format string does not read: false.
bool SplitLogLine(std::string_view line, const TLogFormat& format, TSplitLine& out);

// What a line holds beyond the four fields the counting reads.
struct TLineDetails {
    std::string Host;
    std::string_view Rest;
    std::string VirtualHost = {};
    TRefererAgent Named = {};
    std::optional<std::chrono::microseconds> ResponseTime = {};
};
// ParseLogLine that also keeps the rest of what the line holds.
bool ParseLogLine(std::string_view line, const TLogFormat& format, TLogLineStruct& out,
                  TLineDetails& details);
bool ParseLogLine(std::string_view line, const TLogFormat& format);
