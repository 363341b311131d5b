/*
 * Compiles an Apache or nginx format string into a list of items, then splits log lines by that
 * list. An item holds the literal text before a field, the field's kind and, for a response time,
 * its unit; the text after the last field is the tail. Splitting walks the items from left to
 * right, matching the literal and then finding the field's end, often by the literal of the item
 * after it. Compiling therefore refuses two adjoining fields, which would leave no text to search
 * for.
 */
#include "analysis/formats/UserFormat.h"

#include "analysis/Tokenizer.h"
#include "analysis/formats/LineRecord.h"
#include "analysis/formats/NcsaShape.h"
#include "analysis/formats/Request.h"
#include "core/SameText.h"

#include <algorithm>
#include <array>
#include <optional>

namespace {

using TCompiled = std::variant<std::shared_ptr<const TUserFormat>, std::string>;

std::string CannotRead(std::string_view part) {
    return "cannot read '" + std::string(part) + "' of the log format";
}

// An Apache directive's field by its letter and the name in braces before it; none for one
// that cannot be read (a time in a layout of its own among them).
std::optional<TUserField> ApacheField(char letter, std::string_view name) {
    switch (letter) {
    case 'h':
    case 'a':
        return TUserField::Client;
    case 'l':
        return TUserField::Identity;
    case 'u':
        return TUserField::User;
    case 't':
        // A "%{...}t" has a layout of its own and is refused; a plain "%t" has an empty name.
        return name.empty() ? std::optional(TUserField::Time) : std::nullopt;
    case 'r':
        return TUserField::Request;
    case 's':
        return TUserField::Status;
    case 'b':
    case 'B':
    case 'O':
        return TUserField::Bytes;
    case 'i':
        if (SameText(name, "Referer"))
            return TUserField::Referrer;
        if (SameText(name, "User-Agent"))
            return TUserField::Agent;
        if (SameText(name, "X-Forwarded-For"))
            return TUserField::ForwardedFor;
        // Other request headers still take up room in a line, so they become fields that are
        // stepped over.
        return TUserField::Skipped;
    case 'v':
    case 'V':
        return TUserField::VirtualHost;
    case 'p':
        return TUserField::Port;
    case 'D':
    case 'T':
        return TUserField::ResponseTime;
    default:
        // The directives the counting does not use.
        if (std::string_view("AcCefHIkLmnoPqRSUX").find(letter) != std::string_view::npos)
            return TUserField::Skipped;
        return std::nullopt;
    }
}

// An nginx variable's field; none for one whose value cannot be read.
std::optional<TUserField> NginxField(std::string_view name) {
    static constexpr std::pair<std::string_view, TUserField> fields[] = {
        {"remote_addr", TUserField::Client},
        {"remote_user", TUserField::User},
        {"time_local", TUserField::Time},
        {"request", TUserField::Request},
        {"status", TUserField::Status},
        {"body_bytes_sent", TUserField::Bytes},
        {"bytes_sent", TUserField::Bytes},
        {"http_referer", TUserField::Referrer},
        {"http_user_agent", TUserField::Agent},
        {"host", TUserField::VirtualHost},
        {"server_name", TUserField::VirtualHost},
        {"server_port", TUserField::Port},
        {"request_time", TUserField::ResponseTime},
        {"upstream_response_time", TUserField::ResponseTime},
        {"http_x_forwarded_for", TUserField::ForwardedFor}};
    // These times are refused instead of skipped, so that the message names the variable itself.
    if (name == "time_iso8601" || name == "msec")
        return std::nullopt;
    for (const auto& [known, field] : fields)
        if (name == known)
            return field;
    // Unlike an unknown Apache letter, an unknown variable is no fault: its value is stepped over.
    return TUserField::Skipped;
}

bool NameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The name in braces at `at`, `at` moved past them; false when they are not closed.
bool ReadBraced(std::string_view text, std::size_t& at, std::string_view& name) {
    // Expects the "{" at `at`, which stays where it was when no "}" follows.
    const std::size_t close = text.find('}', at);
    if (close == std::string_view::npos)
        return false;
    name = text.substr(at + 1, close - at - 1);
    at = close + 1;
    return true;
}

// Reads the directive or variable at `at` (its "%" or "$"): its field, `at` moved past it;
// the fault naming it when it cannot be read.
std::variant<TUserField, std::string> ReadField(std::string_view text, std::size_t& at) {
    // Kept so that a fault can quote the directive from its sign on.
    const std::size_t start = at;
    if (text[at] == '$') {
        ++at;
        std::string_view name;
        if (at < text.size() && text[at] == '{') {
            if (!ReadBraced(text, at, name))
                return CannotRead(text.substr(start));
        } else {
            const std::size_t end = std::find_if_not(text.begin() + static_cast<std::ptrdiff_t>(at),
                                                     text.end(), NameCharacter) -
                                    text.begin();
            name = text.substr(at, end - at);
            at = end;
        }
        const std::optional<TUserField> field = NginxField(name);
        // "${}" has an empty name, which NginxField would pass as skipped, so it is refused here.
        if (!field || name.empty())
            return CannotRead(text.substr(start, at - start));
        return *field;
    }
    ++at; // the "%"
    // Apache's modifiers choose which request or status is logged and do not change the kind of
    // field: "%>s" reads as "%s", and "%!200,304{Referer}i" as "%{Referer}i".
    while (at < text.size() &&
           std::string_view("<>!,0123456789").find(text[at]) != std::string_view::npos)
        ++at;
    std::string_view name;
    if (at < text.size() && text[at] == '{' && !ReadBraced(text, at, name))
        return CannotRead(text.substr(start));
    // The text ended before the directive's letter, as in "%>" or "%{Referer}".
    if (at >= text.size())
        return CannotRead(text.substr(start));
    const std::optional<TUserField> field = ApacheField(text[at], name);
    ++at;
    if (!field)
        return CannotRead(text.substr(start, at - start));
    return *field;
}

// The microseconds of a unit of a response time's directive or variable as written.
std::int64_t DurationUnit(std::string_view directive) {
    // "%D" and "%{us}T" count microseconds and "%{ms}T" milliseconds; "%T" and "$request_time" are
    // left as seconds, so "0.012" with the unit 1000000 is 12000 microseconds.
    if (directive.ends_with('D') || directive.find("{us}") != std::string_view::npos)
        return 1;
    return directive.find("{ms}") != std::string_view::npos ? 1000 : 1000000;
}

// A format copied from a quoted setting has \" for a quote: the character after the backslash
// stands for itself, except the "t" of a tab.
char Unescaped(char c) {
    return c == 't' ? '\t' : c;
}

} // namespace

bool TUserFormat::Has(TUserField field) const {
    return std::any_of(Items.begin(), Items.end(),
                       [field](const TItem& item) { return item.Field == field; });
}

// Literal text gathers until a field takes it. For '%h %t "%r"' the items are an empty literal
// with Client, a blank with Time, and a blank and quote with Request; the last quote is the tail.
// The first fault ends the work and is returned as text.
TCompiled CompileUserFormat(std::string_view text) {
    auto format = std::make_shared<TUserFormat>();
    format->Text = text;
    std::string literal;
    for (std::size_t at = 0; at < text.size();) {
        const char c = text[at];
        // Escapes are tested before directives, so a "%" or "$" after a backslash is literal text.
        // A backslash that ends the string falls through to the last branch and stands for itself.
        if (c == '\\' && at + 1 < text.size()) {
            literal += Unescaped(text[at + 1]);
            at += 2;
        } else if (c == '%' && at + 1 < text.size() && text[at + 1] == '%') {
            literal += '%';
            at += 2;
        } else if (c == '%' || (c == '$' && at + 1 < text.size() &&
                                (NameCharacter(text[at + 1]) || text[at + 1] == '{'))) {
            // A "$" not followed by a name or a brace does not come here but stays literal text.
            const std::size_t start = at;
            std::variant<TUserField, std::string> field = ReadField(text, at);
            if (auto* fault = std::get_if<std::string>(&field))
                return std::move(*fault);
            // Two fields with nothing between them cannot be told apart in a line.
            if (literal.empty() && !format->Items.empty())
                return CannotRead(text.substr(start, at - start)) +
                       ": it follows another field with nothing between them";
            TUserField kind = std::get<TUserField>(field);
            // A field of a kind met before is the first one's repetition: skipped.
            if (kind != TUserField::Skipped && format->Has(kind))
                kind = TUserField::Skipped;
            // The unit is read from the directive as written, because the field kind no longer
            // tells "%D" from "%T".
            const std::int64_t unit =
                kind == TUserField::ResponseTime ? DurationUnit(text.substr(start, at - start)) : 0;
            format->Items.push_back({std::move(literal), kind, unit});
            // A moved-from string has no certain content, so it is emptied before the next literal
            // is gathered.
            literal.clear();
        } else {
            literal += c;
            ++at;
        }
    }
    format->Tail = std::move(literal);
    // Checked at the end, when the whole string has been read, as the time may be its last field.
    if (!format->Has(TUserField::Time))
        return std::string("the log format has no time of a line (%t or $time_local)");
    return std::shared_ptr<const TUserFormat>(std::move(format));
}

namespace {

// Where the field that starts at `from` ends: a quoted field at the closing quote, Apache's
// bracketed time after its "]", any other before the text that follows it.
std::size_t FieldEnd(std::string_view line, std::size_t from, const TUserFormat::TItem& item,
                     std::string_view next) {
    const std::string_view before = item.Literal;
    // In quotes the value may contain the text that follows the field, so the next unescaped quote
    // decides. With none, the result is npos and the line is refused.
    if (!before.empty() && before.back() == '"') {
        for (std::size_t at = from; at < line.size(); ++at)
            if (line[at] == '"' && !EscapedInQuotes(line, at))
                return at;
        return std::string_view::npos;
    }
    // This applies when the line brings the bracket and the format does not write it. The time has
    // a blank before its zone, so a search for a following " " would cut it short. Adding 1 keeps
    // the "]" in the value, and npos is passed on unchanged because npos + 1 would be 0.
    if (item.Field == TUserField::Time && from < line.size() && line[from] == '[' &&
        (before.empty() || before.back() != '[')) {
        const std::size_t close = line.find(']', from);
        return close == std::string_view::npos ? close : close + 1;
    }
    // The first occurrence ends the field, so an unquoted value cannot contain the text after it.
    // `next` is empty just for a last field without a tail, which takes the rest of the line.
    return next.empty() ? line.size() : line.find(next, from);
}

// The fields of a record that a split line has no place for.
void FillRecord(const TUserFormat::TItem& item, std::string_view value, TLineRecord& record) {
    switch (item.Field) {
    case TUserField::Identity:
        record.Identity = NamedField(value);
        break;
    case TUserField::User:
        record.User = NamedField(value);
        break;
    case TUserField::Port:
        record.Port = ReadPort(value);
        break;
    case TUserField::ForwardedFor:
        record.ForwardedFor = NamedField(value);
        break;
    default:
        break;
    }
}

} // namespace

// Fills `out` and, when given, `record` as it goes, so after a false both may hold part of the
// line. Fields of the record that the format lacks are left as they were.
bool SplitUserLine(std::string_view line, const TUserFormat& format, TSplitLine& out,
                   TLineRecord* record) {
    // `out` may be reused from line to line, as FormatReads does, so its fields are reset first;
    // otherwise one the format lacks would keep the last line's value. The empty view points at
    // the line's end, not at null.
    const std::string_view none = line.substr(line.size());
    // Without a bytes field a line moved no bytes it tells of; it is no cached hit either.
    out.Fields.LogTime = none;
    out.Fields.Status = none;
    out.Fields.Bytes = "0";
    out.Fields.Request = none;
    out.Fields.Target = none;
    out.Host = none;
    out.VirtualHost = none;
    out.Rest = {};
    out.Named = {none, none};
    out.Method = none;
    out.Protocol = none;
    out.User = none;
    out.ResponseTime = std::nullopt;
    std::size_t pos = 0;
    for (std::size_t k = 0; k < format.Items.size(); ++k) {
        const TUserFormat::TItem& item = format.Items[k];
        // A remainder shorter than the literal compares unequal. `pos` never passes the line's
        // end, which substr needs.
        if (line.substr(pos, item.Literal.size()) != item.Literal)
            return false;
        pos += item.Literal.size();
        const std::string_view next = k + 1 < format.Items.size()
                                          ? std::string_view(format.Items[k + 1].Literal)
                                          : std::string_view(format.Tail);
        const std::size_t end = FieldEnd(line, pos, item, next);
        if (end == std::string_view::npos)
            return false;
        std::string_view value = line.substr(pos, end - pos);
        pos = end;
        switch (item.Field) {
        case TUserField::Client:
            out.Host = value;
            break;
        case TUserField::Time:
            // nginx's time stands in brackets the format writes: the time read with them.
            if (value.data() > line.data() && value.data()[-1] == '[' && end < line.size() &&
                line[end] == ']')
                value = line.substr(end - value.size() - 1, value.size() + 2);
            out.Fields.LogTime = value;
            break;
        case TUserField::Request: {
            out.Fields.Request = value;
            // One logged field gives three here: method, target and protocol.
            const TRequest request = ReadRequest(value);
            out.Method = request.Method;
            out.Fields.Target = request.Target;
            out.Protocol = request.Protocol;
            break;
        }
        case TUserField::Status:
            out.Fields.Status = value;
            break;
        case TUserField::Bytes:
            out.Fields.Bytes = value;
            break;
        case TUserField::Referrer:
            out.Named.Referrer = NamedField(value);
            break;
        case TUserField::Agent:
            out.Named.Agent = NamedField(value);
            break;
        case TUserField::VirtualHost:
            // "a.com:443" becomes "a.com"; without a port PortStart gives npos and the whole value
            // stays.
            out.VirtualHost = NamedField(value.substr(0, PortStart(value)));
            break;
        case TUserField::ResponseTime:
            out.ResponseTime = ReadDuration(value, item.Unit);
            break;
        case TUserField::User:
            out.User = NamedField(value);
            [[fallthrough]]; // into the record too
        default:
            // Callers that just count or test a line pass no record.
            if (record != nullptr)
                FillRecord(item, value, *record);
            break;
        }
    }
    // The tail must stand right after the last field, and text beyond it is not looked at. An
    // empty tail matches.
    return line.substr(pos, format.Tail.size()) == format.Tail;
}
