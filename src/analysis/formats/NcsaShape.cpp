/*
 * Cuts an NCSA line into its raw fields and tests whether they have the kinds the family's formats
 * expect. RawFields does the cutting; the shape tests then look at fields by position, counted
 * from where the time stands, so that a leading host just shifts the start. The functions that
 * fill a record cut the line again and take what the split line does not give.
 */
#include "analysis/formats/NcsaShape.h"

#include <algorithm>

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool AllDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), IsDigit);
}

} // namespace

TRawFields RawFields(std::string_view line) {
    TRawFields raw;
    Grouping state = Grouping::Outside;
    std::size_t start = 0;
    const std::size_t last = line.size() - 1;
    // The last character is never tested as a separator, yet it stays in the tail: "a b " gives
    // "a" and "b" with one separator, the closing blank being dropped below.
    for (std::size_t i = 0; i < last; ++i) {
        const char c = line[i];
        if (c == '\\' && state == Grouping::Quotes) {
            ++i; // the escaped character is text
            continue;
        }
        state = NextGrouping(state, c);
        if (c == ' ' && state == Grouping::Outside) {
            // Separators is at most 9 here, as the walk returns on reaching 10, so the index stays
            // within Fields.
            raw.Fields[static_cast<std::size_t>(raw.Separators)] = line.substr(start, i - start);
            start = i + 1;
            if (++raw.Separators == ShapeFields)
                return raw;
        }
    }
    std::string_view tail = line.substr(std::min(start, line.size()));
    if (!tail.empty() && tail.back() == ' ')
        tail.remove_suffix(1);
    raw.Fields[static_cast<std::size_t>(raw.Separators)] = tail;
    return raw;
}

namespace {

// "[10/Oct/2000:13:55:36 -0700]"
bool BracketedTime(std::string_view f) {
    // 22 is the length of "[10/Oct/2000:13:55:36]", so a zone is not required. The size is tested
    // first because the indexes after it reach 12.
    return f.size() >= 22 && f.front() == '[' && f.back() == ']' && IsDigit(f[1]) &&
           IsDigit(f[2]) && f[3] == '/' && f[7] == '/' && f[12] == ':';
}

} // namespace

bool Quoted(std::string_view f) {
    return f.size() >= 2 && f.front() == '"' && f.back() == '"';
}

// Time, request, status and bytes from field `from` on.
bool CommonShape(const TRawFields& raw, std::size_t from) {
    // Fields the line does not have are empty views and fail these tests. `from` + 3 must stay
    // below ShapeFields, and `from` + 5 for the combined shape.
    const auto& f = raw.Fields;
    return BracketedTime(f[from]) && Quoted(f[from + 1]) && f[from + 2].size() == 3 &&
           AllDigits(f[from + 2]) && (f[from + 3] == "-" || AllDigits(f[from + 3]));
}

// The common shape, then the quoted referrer and agent.
bool CombinedShape(const TRawFields& raw, std::size_t from) {
    return CommonShape(raw, from) && Quoted(raw.Fields[from + 4]) && Quoted(raw.Fields[from + 5]);
}

// The port of "host:port", when the text ends with one.
std::size_t PortStart(std::string_view text) {
    const std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos)
        return std::string_view::npos;
    // Just the form is tested here: "host:99999" has a port start, and ReadPort then makes it 0.
    // "host:" has none, as AllDigits refuses an empty text.
    const std::string_view port = text.substr(colon + 1);
    return port.size() <= 5 && AllDigits(port) ? colon : std::string_view::npos;
}

// A host name of letters, digits, dots, dashes and underscores, with an optional ":port".
bool HostName(std::string_view f) {
    f = f.substr(0, PortStart(f));
    return !f.empty() && std::all_of(f.begin(), f.end(), [](char c) {
        return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' ||
               c == '-' || c == '_';
    });
}

void ReadIdentityAndUser(const TRawFields& raw, std::size_t client, TLineRecord& record) {
    record.Identity = NamedField(raw.Fields[client + 1]);
    record.User = NamedField(raw.Fields[client + 2]);
}

unsigned PortOf(std::string_view field) {
    const std::size_t colon = PortStart(field);
    return colon == std::string_view::npos ? 0 : ReadPort(field.substr(colon + 1));
}

void NcsaRest(std::string_view line, const TLogFormat&, TLineRecord& record) {
    ReadIdentityAndUser(RawFields(line), 0, record);
}

void VirtualHostRest(std::string_view line, const TLogFormat&, TLineRecord& record) {
    const TRawFields raw = RawFields(line);
    record.Port = PortOf(raw.Fields[0]);
    ReadIdentityAndUser(raw, 1, record);
}
