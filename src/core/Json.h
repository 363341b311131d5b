#pragma once
// JSON text that stays inert wherever it is embedded: in a script of a report page as
// much as on a terminal.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A JSON string literal, quotes included. "<", ">", "&", U+2028 and U+2029 are escaped so
// that no text can end a script or start markup; bytes that are not valid UTF-8 become
// U+FFFD.
std::string JsonString(std::string_view text);
void AppendJsonString(std::string& out, std::string_view text);

// Writes one JSON value into `out`, placing the separators: ", " between members and
// elements, ": " after a member's name. Every JSON text of the program is written by it.
class TJsonWriter {
  public:
    explicit TJsonWriter(std::string& out) : out_(out) {}

    TJsonWriter& BeginObject() { return Open('{'); }
    TJsonWriter& EndObject() { return Close('}'); }
    TJsonWriter& BeginArray() { return Open('['); }
    TJsonWriter& EndArray() { return Close(']'); }
    // The name of the next member of the object in hand.
    TJsonWriter& Key(std::string_view name);
    TJsonWriter& String(std::string_view text);
    TJsonWriter& Integer(std::int64_t value);
    // Written with 17 significant digits, so that it reads back as the same double.
    TJsonWriter& Real(double value);
    TJsonWriter& Null();
    TJsonWriter& Bool(bool value);

  private:
    void BeforeValue();
    TJsonWriter& Open(char bracket);
    TJsonWriter& Close(char bracket);

    std::string& out_;
    std::vector<bool> empty_; // one per open object or array: nothing in it yet
    bool afterKey_ = false;
};
