#include "analysis/Tokenizer.h"

#include "core/ByteScan.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

enum class Grouping { Outside, Brackets, Quotes };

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

} // namespace

std::string_view DetectLogFormat(std::string_view line) {
    if (line.empty())
        return {};
    Grouping state = Grouping::Outside;
    int separators = 0;
    const std::size_t last = line.size() - 1;
    for (std::size_t i = 0; i < last; ++i) {
        const char c = line[i];
        if (c == '\\' && state == Grouping::Quotes) {
            ++i; // the escaped character is text
            continue;
        }
        state = NextGrouping(state, c);
        // Past 8 the count can no longer give a tag.
        if (c == ' ' && state == Grouping::Outside && ++separators > 8)
            return {};
    }
    if (separators == 6)
        return NcsaShortTag;
    if (separators == 8)
        return NcsaLongTag;
    return {};
}

namespace {

// Copies the `count` bytes of `text` from `from` to `to`, which has room for 16 bytes more:
// a short piece as one 16-byte move where the text reaches that far.
inline void CopyPiece(char* to, std::string_view text, std::size_t from, std::size_t count) {
    if (count <= ByteBlock && from + ByteBlock <= text.size())
        std::memcpy(to, text.data() + from, ByteBlock);
    else
        std::memcpy(to, text.data() + from, count);
}

// The splitting walk; fields 0 to 6 are all the program uses, so it ends after field 6.
// Characters of fields past 30 would be dropped; the walk never gets that far. A field
// keeps every character but blanks and quotes, brackets and backslashes included; a blank
// outside brackets and quotes ends it, and a character escaped by a backslash inside
// quotes is kept whatever it is. The walk goes from steering character to steering
// character, 16 bytes at a time; backslashes are looked at only before a blank or a quote
// inside quotes. A field without a dropped character is a view into the line; the pieces
// of one with dropped characters are put together in `joined`. Each field goes to its
// target; fields 1 and 2, which nothing reads, go to one scratch view.
void SplitFields(std::string_view line, std::string& joined, std::string_view* const (&fields)[7],
                 std::string_view& rest) {
    constexpr int lastField = 6;
    // Room for the pieces of a line of common length at once; a long line's fields past 6
    // are never joined, so `joined` grows only as far as its pieces reach.
    constexpr std::size_t upFront = 4096;
    if (joined.size() < std::min(line.size(), upFront) + ByteBlock)
        joined.resize(std::min(line.size(), upFront) + ByteBlock);
    char* out = joined.data();
    Grouping state = Grouping::Outside;
    int field = 0;
    std::size_t fieldStart = 0;  // in the line
    std::size_t pieceStart = 0;  // in the line
    char* joinedStart = nullptr; // the field's text in `joined`; none while it is one piece
    // The piece of the field that ends at `at` goes to `joined`.
    const auto joinPiece = [&](std::size_t at) {
        const std::size_t used = static_cast<std::size_t>(out - joined.data());
        if (used + (at - pieceStart) + ByteBlock > joined.size()) {
            // Moved: the fields joined so far and the one being joined move with it.
            const char* const oldBase = joined.data();
            const std::size_t oldSize = joined.size();
            joined.resize(std::max(2 * oldSize, used + (at - pieceStart) + ByteBlock));
            const auto moved = [&](const char* p) { return joined.data() + (p - oldBase); };
            for (int done = 0; done < field; ++done) {
                std::string_view& view = *fields[done];
                if (view.data() >= oldBase && view.data() < oldBase + oldSize)
                    view = {moved(view.data()), view.size()};
            }
            out = moved(out);
            if (joinedStart != nullptr)
                joinedStart = moved(joinedStart);
        }
        CopyPiece(out, line, pieceStart, at - pieceStart);
        out += at - pieceStart;
    };
    const auto endField = [&](std::size_t at) {
        if (joinedStart == nullptr) {
            *fields[field] = line.substr(fieldStart, at - fieldStart);
        } else {
            joinPiece(at);
            *fields[field] = {joinedStart, static_cast<std::size_t>(out - joinedStart)};
            joinedStart = nullptr;
        }
    };
    for (std::size_t block = 0; block < line.size(); block += ByteBlock) {
        for (std::uint32_t bits = ByteBits<' ', '"', '[', ']'>(line, block); bits != 0;
             bits &= bits - 1) {
            const std::size_t at = block + static_cast<std::size_t>(std::countr_zero(bits));
            // The rule of NextGrouping, case by case, the blank first: it is met most.
            switch (line[at]) {
            case ' ':
                if (state == Grouping::Outside) {
                    endField(at);
                    if (++field > lastField) {
                        rest = line.substr(at + 1);
                        return;
                    }
                    fieldStart = pieceStart = at + 1;
                    continue;
                }
                if (state == Grouping::Quotes && EscapedInQuotes(line, at))
                    continue; // kept
                break;        // dropped inside brackets and quotes
            case '"':
                if (state == Grouping::Quotes) {
                    if (EscapedInQuotes(line, at))
                        continue; // a character of the quoted text
                    state = Grouping::Outside;
                } else if (state == Grouping::Outside) {
                    state = Grouping::Quotes;
                }
                break; // dropped
            default:
                if (state != Grouping::Quotes)
                    state = line[at] == '[' ? Grouping::Brackets : Grouping::Outside;
                continue; // a bracket stays in the field
            }
            // A dropped character inside the field: the piece before it goes to `joined`.
            if (joinedStart == nullptr)
                joinedStart = out;
            joinPiece(at);
            pieceStart = at + 1;
        }
    }
    endField(line.size());
    for (++field; field <= lastField; ++field)
        *fields[field] = {};
    rest = {};
}

} // namespace

bool SplitLogLine(std::string_view line, std::string_view tag, TSplitLine& out) {
    if (tag.empty())
        return false;
    std::string_view unread;
    std::string_view* const fields[7] = {
        &out.Host,          &unread,          &unread, &out.Fields.LogTime, &out.Fields.Request,
        &out.Fields.Status, &out.Fields.Bytes};
    SplitFields(line, out.Joined, fields, out.Rest);
    return true;
}

namespace {

// The split of the copying ParseLogLine, kept per thread so that its buffer is reused.
thread_local TSplitLine CopiedSplit;

void CopyFields(const TLogLineView& fields, TLogLineStruct& out) {
    out.LogTime.assign(fields.LogTime);
    out.Request.assign(fields.Request);
    out.Status.assign(fields.Status);
    out.Bytes.assign(fields.Bytes);
}

} // namespace

bool ParseLogLine(std::string_view line, std::string_view tag, TLogLineStruct& out) {
    if (!SplitLogLine(line, tag, CopiedSplit))
        return false;
    CopyFields(CopiedSplit.Fields, out);
    return true;
}

bool ParseLogLine(std::string_view line, std::string_view tag, TLogLineStruct& out,
                  TLineDetails& details) {
    if (!SplitLogLine(line, tag, CopiedSplit))
        return false;
    CopyFields(CopiedSplit.Fields, out);
    details.Host.assign(CopiedSplit.Host);
    details.Rest = CopiedSplit.Rest;
    return true;
}

bool ParseLogLine(std::string_view line, std::string_view tag) {
    return ParseLogLine(line, tag, LogLine);
}
