#include "intake/LogProbe.h"

#include "analysis/formats/LogFormats.h"
#include "core/Errors.h"
#include "core/LogSource.h"
#include "core/SameText.h"
#include "core/Unit_Util.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>

namespace {

constexpr std::string_view IisMarker = "Software: Microsoft Internet";
constexpr std::string_view CommaMarker = "-,";
constexpr std::string_view NcsaMarker = "HTTP/";

// A zip archive holds files, not a log; it is refused without being read.
bool HasArchiveExtension(const std::string& path) {
    const std::size_t nameStart = path.find_last_of('/') + 1; // npos + 1 == 0
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot < nameStart)
        return false;
    const std::string_view extension = std::string_view(path).substr(dot);
    return SameText(extension, ".zip");
}

// A head ends before its first zero byte.
std::string BeforeZeroByte(std::string head) {
    head.resize(std::min(head.find('\0'), head.size()));
    return head;
}

// At most ProbeSize bytes from the start of the text (decompressed, for a compressed
// file), ending before the first zero byte.
std::string ReadHead(const std::string& path) {
    return BeforeZeroByte(ReadLogHead(path, ProbeSize));
}

bool Contains(std::string_view head, std::string_view marker) {
    return head.find(marker) != std::string_view::npos;
}

std::optional<long> DecimalNumber(std::string_view text) {
    if (text.empty())
        return std::nullopt;
    for (const char c : text)
        if (c < '0' || c > '9')
            return std::nullopt;
    long value = 0;
    if (std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc())
        return 0; // digits beyond the range of long: a number, but no month
    return value;
}

// "<month> <day>, <year>" from pieces of the head; empty when the month is not a number.
std::string DateText(std::string_view month, std::string_view day, std::string_view year) {
    if (!DecimalNumber(month))
        return {};
    return MonthNumberToName(std::string(month)) + " " + std::string(day) + ", " +
           std::string(year);
}

// "#Date: 2002-05-02 17:42:15": year at offsets 6-9, month 11-12, day 14-15 from the "D".
std::string IisDate(std::string_view head) {
    const std::size_t at = head.find("Date:");
    if (at == std::string_view::npos || head.size() <= at + 15)
        return {};
    const std::string_view d = head.substr(at);
    return DateText(d.substr(11, 2), d.substr(14, 2), d.substr(6, 4));
}

// The first digit in the third comma-separated field starts "2001-03-20" or "2001-3-20".
std::string CommaDate(std::string_view head) {
    int commas = 0;
    std::size_t at = 0;
    for (; at < head.size(); ++at) {
        const char c = head[at];
        if (c == ',' && ++commas == 3)
            return {};
        if (commas == 2 && c >= '0' && c <= '9')
            break;
    }
    if (at == head.size() || head.size() <= at + 6)
        return {};
    const std::string_view d = head.substr(at);
    if (d[6] == '-')
        return d.size() <= 8 ? std::string()
                             : DateText(d.substr(5, 1), d.substr(7, 2), d.substr(0, 4));
    return d.size() <= 9 ? std::string() : DateText(d.substr(5, 2), d.substr(8, 2), d.substr(0, 4));
}

// "[10/Oct/2000:13:55:36 -0700]" gives "Oct 10, 2000", the month name as written.
std::string NcsaDate(std::string_view head) {
    const std::size_t open = head.find('[');
    const std::size_t close = head.find(']');
    if (open == std::string_view::npos || (close != std::string_view::npos && close <= open + 1))
        return {};
    if (head.size() <= open + 11)
        return {};
    const std::string_view d = head.substr(open + 1);
    return std::string(d.substr(3, 3)) + " " + std::string(d.substr(0, 2)) + ", " +
           std::string(d.substr(7, 4));
}

// The last line of text among the last ProbeSize bytes of a plain file; empty for a
// compressed one, whose end lies behind all of its text.
std::string ReadLastLine(const std::string& path) {
    try {
        TLogSource source(path);
        if (source.Compressed())
            return {};
        const std::uint64_t size = source.DiskSize();
        source.Skip(size - std::min<std::uint64_t>(size, ProbeSize));
        std::string tail(ProbeSize, '\0');
        std::optional<std::string> error;
        tail.resize(source.ReadFully(tail.data(), tail.size(), error));
        const std::size_t end = tail.find_last_not_of("\r\n");
        if (end == std::string::npos)
            return {};
        const std::size_t start = tail.find_last_of('\n', end) + 1; // npos + 1 == 0
        return BeforeZeroByte(tail.substr(start, end + 1 - start));
    } catch (const EInOutError&) {
        return {};
    }
}

// A W3C extended entry begins with its date: "2002-05-02 17:42:15 ...".
std::string W3cLineDate(std::string_view line) {
    if (line.size() < 10 || line[4] != '-' || line[7] != '-')
        return {};
    return DateText(line.substr(5, 2), line.substr(8, 2), line.substr(0, 4));
}

// Whether one of the first DetectedLines lines of `head` is in `format`.
bool FirstLinesIn(std::string_view head, const TLogFormat& format) {
    for (int lines = 0; !head.empty() && lines < DetectedLines; ++lines) {
        const std::size_t end = head.find('\n');
        std::string_view line = head.substr(0, end);
        head.remove_prefix(end == std::string_view::npos ? head.size() : end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (FormatReads(format, line))
            return true;
    }
    return false;
}

} // namespace

TProbeOutcome ProbeLogFile(const std::string& path, const TLogFormat& format) {
    const TProbeOutcome unsupported{TProbeVerdict::Unsupported,
                                    "Unsupported file format : " + path};
    if (HasArchiveExtension(path))
        return unsupported;
    TLogHead head = LookAtLogHead(path, ProbeSize);
    if (!head.Refusal.empty())
        return {head.Missing ? TProbeVerdict::Missing : TProbeVerdict::Unreadable,
                std::move(head.Refusal)};
    const std::string text = BeforeZeroByte(std::move(head.Text));
    if (Contains(text, IisMarker) || Contains(text, NcsaMarker) || Contains(text, CommaMarker) ||
        FormatOfFirstLines(text) != nullptr || (!format.empty() && FirstLinesIn(text, format)))
        return {TProbeVerdict::Supported, {}};
    return unsupported;
}

bool IsSupportedLogFile(const std::string& path) {
    return ProbeLogFile(path).Verdict == TProbeVerdict::Supported;
}

std::string GetTimeRangeText(const std::string& path) {
    if (HasArchiveExtension(path))
        return {};
    const std::string head = ReadHead(path);
    if (Contains(head, IisMarker))
        return IisDate(head);
    if (Contains(head, CommaMarker))
        return CommaDate(head);
    if (Contains(head, NcsaMarker) || FormatOfFirstLines(head) != nullptr)
        return NcsaDate(head);
    return {};
}

std::string GetLastEntryDateText(const std::string& path) {
    if (HasArchiveExtension(path))
        return {};
    const std::string line = ReadLastLine(path);
    if (Contains(line, NcsaMarker))
        return NcsaDate(line);
    if (Contains(line, CommaMarker))
        return CommaDate(line);
    return W3cLineDate(line);
}

std::string MonthNumberToName(const std::string& text) {
    static constexpr const char* Names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::optional<long> month = DecimalNumber(text);
    if (!month || *month < 1 || *month > 12)
        return {};
    return Names[*month - 1];
}
