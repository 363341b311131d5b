/*
 * Writes JSON text piece by piece into one string. TJsonWriter places the commas itself: empty_
 * holds, for each open bracket, whether nothing was written in it yet, and afterKey_ marks a value
 * that belongs to the key just written. Every value, key and opening bracket passes through
 * BeforeValue first, and each Open needs its Close. Strings go through AppendJsonString, which
 * escapes markup and replaces malformed UTF-8.
 */
#include "core/Json.h"

#include "core/Utf8.h"

#include <array>
#include <cstdint>
#include <cstdio>

namespace {

// Writes exactly four hex digits, so the code must not pass 0xFFFF; the callers pass ASCII or the
// two line separators.
void AppendEscape(std::string& out, std::uint32_t code) {
    static constexpr char hex[] = "0123456789abcdef";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4)
        out += hex[(code >> shift) & 0xF];
}

// The bytes written as they are: printable ASCII but for the quote, the backslash and the
// characters of markup.
constexpr std::array<bool, 256> PlainBytes = [] {
    // Bytes from 0x7F up stay false and take the slower path below, where DEL is escaped and UTF-8
    // is checked.
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 0x7F; ++c)
        plain[static_cast<std::size_t>(c)] =
            c != '"' && c != '\\' && c != '<' && c != '>' && c != '&';
    return plain;
}();

} // namespace

void AppendJsonString(std::string& out, std::string_view text) {
    out += '"';
    for (std::size_t pos = 0; pos < text.size();) {
        // A run of plain bytes in one go.
        std::size_t plain = pos;
        while (plain < text.size() && PlainBytes[static_cast<unsigned char>(text[plain])])
            ++plain;
        if (plain != pos) {
            out.append(text.data() + pos, plain - pos);
            pos = plain;
            continue;
        }
        const unsigned char c = static_cast<unsigned char>(text[pos]);
        if (c < 0x80) {
            switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '<':
            case '>':
            case '&':
                AppendEscape(out, c);
                break;
            default: // the other control characters
                AppendEscape(out, c);
            }
            ++pos;
            continue;
        }
        std::uint32_t code = 0;
        const std::size_t length = Utf8Sequence(text, pos, code);
        if (length == 0) {
            out += ReplacementCharacter;
            // Only one byte is passed over, so a valid character right after a broken one is still
            // read.
            ++pos;
        } else if (code == 0x2028 || code == 0x2029) {
            // JavaScript before ES2019 took these two as line ends inside a string literal.
            AppendEscape(out, code);
            pos += length;
        } else {
            out.append(text, pos, length);
            pos += length;
        }
    }
    out += '"';
}

std::string JsonString(std::string_view text) {
    std::string out;
    AppendJsonString(out, text);
    return out;
}

void TJsonWriter::BeforeValue() {
    // The comma was settled before the key, so the value after it needs none: two members come out
    // as {"a": 1, "b": 2}.
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    // Outside all brackets there is no level to track and no comma is written.
    if (!empty_.empty()) {
        if (!empty_.back())
            out_ += ", ";
        empty_.back() = false;
    }
}

TJsonWriter& TJsonWriter::Open(char bracket) {
    BeforeValue();
    out_ += bracket;
    // Pushed after BeforeValue, which must settle the comma of the enclosing level first.
    empty_.push_back(true);
    return *this;
}

TJsonWriter& TJsonWriter::Close(char bracket) {
    out_ += bracket;
    // Needs an open level; the kind of bracket is not checked against the one that opened it.
    empty_.pop_back();
    return *this;
}

TJsonWriter& TJsonWriter::Key(std::string_view name) {
    BeforeValue();
    AppendJsonString(out_, name);
    out_ += ": ";
    afterKey_ = true;
    return *this;
}

TJsonWriter& TJsonWriter::String(std::string_view text) {
    BeforeValue();
    AppendJsonString(out_, text);
    return *this;
}

TJsonWriter& TJsonWriter::Integer(std::int64_t value) {
    BeforeValue();
    out_ += std::to_string(value);
    return *this;
}

TJsonWriter& TJsonWriter::Real(double value) {
    BeforeValue();
    char number[32];
    // Seventeen significant digits read back as the same double; 0.1 appears as
    // 0.10000000000000001.
    std::snprintf(number, sizeof number, "%.17g", value);
    out_ += number;
    return *this;
}

TJsonWriter& TJsonWriter::Null() {
    BeforeValue();
    out_ += "null";
    return *this;
}

TJsonWriter& TJsonWriter::Bool(bool value) {
    BeforeValue();
    out_ += value ? "true" : "false";
    return *this;
}
