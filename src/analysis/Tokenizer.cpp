#include "analysis/Tokenizer.h"

#include "analysis/formats/LineRecord.h"
#include "analysis/formats/NcsaShape.h"
#include "analysis/formats/Request.h"
#include "analysis/formats/UserFormat.h"
#include "core/ByteScan.h"
#include "core/SameText.h"

#include <algorithm>
#include <bit>
#include <cstring>

TLogFormat::TLogFormat(std::string_view tag) : Tag(tag) {
    Fields.fill(NoW3cField);
    if (tag == NcsaShortTag || tag == NcsaLongTag)
        Shape = TLogShape::Ncsa;
    else if (tag == VhostShortTag || tag == VhostLongTag)
        Shape = TLogShape::VirtualHost;
    else if (tag == W3cTag)
        Shape = TLogShape::W3c;
    else
        Tag = {};
}

TLogFormat::TLogFormat(std::shared_ptr<const TUserFormat> user)
    : Tag(user->Text), Shape(TLogShape::User), User(std::move(user)) {
    Fields.fill(NoW3cField);
}

namespace {

constexpr std::string_view FieldsDirective = "#Fields:";

// The fields named by a "#Fields:" line, by their place: the names are separated by blanks.
TW3cFields ReadW3cFields(std::string_view line) {
    static constexpr std::pair<std::string_view, TW3cField> names[] = {
        {"date", TW3cField::Date},
        {"time", TW3cField::Time},
        {"c-ip", TW3cField::ClientIp},
        {"cs-uri-stem", TW3cField::UriStem},
        {"cs-uri-query", TW3cField::UriQuery},
        {"sc-status", TW3cField::Status},
        {"sc-bytes", TW3cField::Bytes},
        {"cs(Referer)", TW3cField::Referrer},
        {"cs(User-Agent)", TW3cField::Agent},
        {"cs-method", TW3cField::Method},
        {"cs-version", TW3cField::Version},
        {"cs-username", TW3cField::User},
        {"s-port", TW3cField::ServerPort},
        {"time-taken", TW3cField::TimeTaken},
        {"cs-host", TW3cField::Host},
        {"cs(X-Forwarded-For)", TW3cField::ForwardedFor}};
    TW3cFields fields;
    fields.fill(NoW3cField);
    std::string_view rest = line.substr(FieldsDirective.size());
    rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
    for (std::uint8_t place = 0; place < NoW3cField; ++place) {
        const std::size_t blank = rest.find(' ');
        const std::string_view name = rest.substr(0, blank);
        for (const auto& [known, field] : names)
            if (SameText(name, known))
                fields[static_cast<std::size_t>(field)] = place;
        if (blank == std::string_view::npos)
            break;
        rest.remove_prefix(blank + 1);
    }
    return fields;
}

} // namespace

namespace {

// DetectLogFormat; `byShape`: 6 and 8 separators set an NCSA format only with its shape.
TLogFormat DetectFormat(std::string_view line, bool byShape) {
    if (line.empty() || line.starts_with(FieldsDirective))
        return {};
    const TRawFields raw = RawFields(line);
    switch (raw.Separators) {
    case 6:
        return !byShape || CommonShape(raw, 3) ? TLogFormat(NcsaShortTag) : TLogFormat();
    case 7:
        return HostName(raw.Fields[0]) && CommonShape(raw, 4) ? TLogFormat(VhostShortTag)
                                                              : TLogFormat();
    case 8:
        return !byShape || CombinedShape(raw, 3) ? TLogFormat(NcsaLongTag) : TLogFormat();
    default:
        if (raw.Separators < 9)
            return {};
        if (CombinedShape(raw, 3))
            return NcsaLongTag;
        return HostName(raw.Fields[0]) && CombinedShape(raw, 4) ? TLogFormat(VhostLongTag)
                                                                : TLogFormat();
    }
}

} // namespace

TLogFormat DetectLogFormat(std::string_view line) {
    return DetectFormat(line, false);
}

bool FollowUnsetOrW3cFormat(std::string_view line, TLogFormat& format) {
    if (line.starts_with(FieldsDirective)) {
        format.Fields = ReadW3cFields(line);
        format.FieldsNamed = true;
        return false;
    }
    if (format.Shape == TLogShape::W3c)
        return line.empty() || line.front() != '#';
    if (!format.FieldsNamed) {
        const std::string_view preferred = format.Preferred;
        format = DetectLogFormat(line);
        if (!format.empty() && !preferred.empty())
            format = TLogFormat(preferred);
        format.Preferred = preferred;
        return !format.empty();
    }
    // After a "#Fields:" line: an NCSA line by its shape, any other but a "#" line W3C.
    if (line.empty() || line.front() == '#')
        return false;
    const TLogFormat ncsa = DetectFormat(line, true);
    if (!ncsa.empty()) {
        format = ncsa;
        return true;
    }
    const TW3cFields fields = format.Fields;
    format = TLogFormat(W3cTag);
    format.Fields = fields;
    format.FieldsNamed = true;
    return true;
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

// The splitting walk, which ends after the last field the program uses (field 6 of an NCSA
// line, 7 of a virtual-host line): `Count` fields, each to its target; fields which nothing
// reads go to one scratch view. Characters of fields past 30 would be dropped; the walk never
// gets that far. A field
// keeps every character but blanks and quotes, brackets and backslashes included; a blank
// outside brackets and quotes ends it, and a character escaped by a backslash inside
// quotes is kept whatever it is. The walk goes from steering character to steering
// character, 16 bytes at a time; backslashes are looked at only before a blank or a quote
// inside quotes. A field without a dropped character is a view into the line; the pieces
// of one with dropped characters are put together in `joined`.
// The field numbered `RawField`, the request, is kept as written: quotes and blanks kept, a
// view into the line.
template <int Count, int RawField>
void SplitFields(std::string_view line, std::string& joined,
                 std::string_view* const (&fields)[Count], std::string_view& rest) {
    constexpr int lastField = Count - 1;
    // Room for the pieces of a line of common length at once; a long line's fields past the
    // last are never joined, so `joined` grows only as far as its pieces reach.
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
            // The request is kept as written.
            if (field == RawField)
                continue;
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

TW3cValues ReadW3cValues(std::string_view line, const TW3cFields& at, std::size_t wanted) {
    // A view with bytes behind it, as every key of the tables has.
    TW3cValues value;
    value.fill(line.substr(line.size()));
    int lastWanted = -1;
    for (std::size_t k = 0; k < wanted; ++k)
        if (at[k] != NoW3cField)
            lastWanted = std::max<int>(lastWanted, at[k]);
    std::size_t pos = 0;
    for (int place = 0; place <= lastWanted; ++place) {
        std::string_view field;
        std::size_t end = 0;
        if (pos < line.size() && line[pos] == '"') {
            const std::size_t close = std::min(line.find('"', pos + 1), line.size());
            field = line.substr(pos + 1, close - pos - 1);
            end = line.find(' ', close);
        } else {
            end = line.find(' ', pos);
            field = line.substr(std::min(pos, line.size()), end - std::min(pos, line.size()));
        }
        for (std::size_t k = 0; k < wanted; ++k)
            if (at[k] == place)
                value[k] = field;
        if (end == std::string_view::npos)
            break;
        pos = end + 1;
    }
    return value;
}

namespace {

// Splits a W3C line: its fields are separated by blanks, a field in quotes runs to the
// closing quote. Only the fields that `at` places are kept. The date and time go to LogTime
// with a blank between them, the form LogTimeToSeconds reads.
void SplitW3cLine(std::string_view line, const TW3cFields& at, TSplitLine& out) {
    // time-taken lies past the counted fields: read up to it only where the lines have it.
    constexpr auto timeTaken = static_cast<std::size_t>(TW3cField::TimeTaken);
    const bool timed = at[timeTaken] != NoW3cField;
    const TW3cValues value = ReadW3cValues(
        line, at, timed ? timeTaken + 1 : static_cast<std::size_t>(TW3cField::User) + 1);
    const auto get = [&](TW3cField field) { return value[static_cast<std::size_t>(field)]; };
    const auto named = [&](TW3cField field) {
        return get(field) == "-" ? std::string_view{} : get(field);
    };
    std::string& joined = out.Joined;
    joined.assign(get(TW3cField::Date)).append(1, ' ').append(get(TW3cField::Time));
    const std::size_t timeLength = joined.size();
    joined.append(get(TW3cField::UriStem));
    if (!named(TW3cField::UriQuery).empty())
        joined.append(1, '?').append(get(TW3cField::UriQuery));
    out.Fields.LogTime = std::string_view(joined).substr(0, timeLength);
    out.Fields.Request = std::string_view(joined).substr(timeLength);
    out.Fields.Target = out.Fields.Request;
    out.Method = named(TW3cField::Method);
    out.Protocol = named(TW3cField::Version);
    out.User = named(TW3cField::User);
    out.Fields.Status = get(TW3cField::Status);
    // Without sc-bytes a line moved no bytes it tells of; it is no cached hit either.
    out.Fields.Bytes = at[static_cast<std::size_t>(TW3cField::Bytes)] == NoW3cField
                           ? std::string_view("0")
                           : get(TW3cField::Bytes);
    out.Host = get(TW3cField::ClientIp);
    out.VirtualHost = {};
    out.Rest = {};
    out.Named = {named(TW3cField::Referrer), named(TW3cField::Agent)};
    out.ResponseTime = timed ? ReadDuration(value[timeTaken], 1000) : std::nullopt;
}

} // namespace

namespace {

// The method, target and protocol of the request field as written.
void SetRequest(TSplitLine& out) {
    const TRequest request = ReadRequest(Unquoted(out.Fields.Request));
    out.Method = request.Method;
    out.Fields.Target = request.Target;
    out.Protocol = request.Protocol;
}

// The split of the shapes other than NCSA, kept out of SplitLogLine so that its NCSA path,
// which nearly every line takes, stays as short as it was.
[[gnu::noinline]] bool SplitOtherShape(std::string_view line, const TLogFormat& format,
                                       TSplitLine& out) {
    switch (format.Shape) {
    case TLogShape::VirtualHost: {
        std::string_view unread;
        std::string_view* const fields[8] = {
            &out.VirtualHost,   &out.Host,           &unread,
            &out.User,          &out.Fields.LogTime, &out.Fields.Request,
            &out.Fields.Status, &out.Fields.Bytes};
        SplitFields<8, 5>(line, out.Joined, fields, out.Rest);
        SetRequest(out);
        out.VirtualHost = out.VirtualHost.substr(0, PortStart(out.VirtualHost));
        out.Named = {};
        out.ResponseTime = std::nullopt;
        return true;
    }
    case TLogShape::W3c:
        SplitW3cLine(line, format.Fields, out);
        return true;
    case TLogShape::User:
        return SplitUserLine(line, *format.User, out);
    default:
        return false;
    }
}

} // namespace

bool SplitLogLine(std::string_view line, const TLogFormat& format, TSplitLine& out) {
    if (format.Shape != TLogShape::Ncsa) [[unlikely]]
        return SplitOtherShape(line, format, out);
    std::string_view unread;
    std::string_view* const fields[7] = {
        &out.Host,          &unread,          &out.User, &out.Fields.LogTime, &out.Fields.Request,
        &out.Fields.Status, &out.Fields.Bytes};
    SplitFields<7, 4>(line, out.Joined, fields, out.Rest);
    SetRequest(out);
    out.VirtualHost = {};
    out.Named = {};
    out.ResponseTime = std::nullopt;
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
    out.Target.assign(fields.Target);
}

} // namespace

bool ParseLogLine(std::string_view line, const TLogFormat& format, TLogLineStruct& out) {
    if (!SplitLogLine(line, format, CopiedSplit))
        return false;
    CopyFields(CopiedSplit.Fields, out);
    return true;
}

bool ParseLogLine(std::string_view line, const TLogFormat& format, TLogLineStruct& out,
                  TLineDetails& details) {
    if (!SplitLogLine(line, format, CopiedSplit))
        return false;
    CopyFields(CopiedSplit.Fields, out);
    details.Host.assign(CopiedSplit.Host);
    details.VirtualHost.assign(CopiedSplit.VirtualHost);
    details.Rest = CopiedSplit.Rest;
    details.Named = CopiedSplit.Named;
    details.ResponseTime = CopiedSplit.ResponseTime;
    return true;
}

bool ParseLogLine(std::string_view line, const TLogFormat& format) {
    return ParseLogLine(line, format, LogLine);
}
