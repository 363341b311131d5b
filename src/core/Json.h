#pragma once
// JSON text that stays inert wherever it is embedded: in a script of a report page as
// much as on a terminal.

#include <string>
#include <string_view>

// A JSON string literal, quotes included. "<", ">", "&", U+2028 and U+2029 are escaped so
// that no text can end a script or start markup; bytes that are not valid UTF-8 become
// U+FFFD.
std::string JsonString(std::string_view text);
void AppendJsonString(std::string& out, std::string_view text);
