#pragma once
// The texts of a language file, bytes in the character set its "Charset" key names, as
// the widgets show them.

#include <QString>

#include <cstdint>
#include <string>

// Decodes through the code page of the character set; the default set, and a set without
// a code page that this Qt build can decode, take the system's 8-bit encoding.
QString FromLanguageCharset(const std::string& text, std::int32_t charset);
