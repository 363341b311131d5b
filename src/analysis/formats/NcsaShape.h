#pragma once
// The shape of NCSA lines, which the formats of that family are told apart by: the fields of
// a line as written (quotes and brackets kept) and the tests of their kinds.

#include "analysis/formats/LineRecord.h"

#include <array>
#include <cstddef>
#include <string_view>

enum class Grouping : unsigned char { Outside, Brackets, Quotes };

// Blanks outside brackets and quotes separate fields. Outside quotes, "[" starts brackets
// and "]" ends them, and a quote outside brackets starts a quoted text. Inside a quoted
// text only an unescaped quote ends it: brackets are characters of the text, and a
// backslash takes the character after it into the text (handled by the callers).
inline Grouping NextGrouping(Grouping state, char c) {
    if (state == Grouping::Quotes)
        return c == '"' ? Grouping::Outside : state;
    if (c == '[')
        return Grouping::Brackets;
    if (c == ']')
        return Grouping::Outside;
    if (c == '"' && state == Grouping::Outside)
        return Grouping::Quotes;
    return state;
}

// The fields a line's format is told by, as written: quotes and brackets kept.
inline constexpr int ShapeFields = 10;
struct TRawFields {
    std::array<std::string_view, ShapeFields> Fields;
    int Separators = 0; // counted up to ShapeFields: more tell nothing more
};

// The walk of the splitting rule over all but the line's last character, which is not looked
// at (a blank at the end of a line does not count).
TRawFields RawFields(std::string_view line);

bool Quoted(std::string_view field);
// Time, request, status and bytes from field `from` on.
bool CommonShape(const TRawFields& raw, std::size_t from);
// The common shape, then the quoted referrer and agent.
bool CombinedShape(const TRawFields& raw, std::size_t from);
// The port of "host:port", when the text ends with one; npos when it does not.
std::size_t PortStart(std::string_view text);
// A host name of letters, digits, dots, dashes and underscores, with an optional ":port".
bool HostName(std::string_view field);
// The identity and user of a line whose client is field `client`.
void ReadIdentityAndUser(const TRawFields& raw, std::size_t client, TLineRecord& record);
// The port of a "host:port" field; 0 when it has none.
unsigned PortOf(std::string_view field);
// The rest of an NCSA line's record: its identity and user.
void NcsaRest(std::string_view line, const TLogFormat&, TLineRecord& record);
// The rest of a virtual-host line's record: the port of its host, its identity and user.
void VirtualHostRest(std::string_view line, const TLogFormat&, TLineRecord& record);
