#pragma once
// Small helpers shared by several windows that need no platform: measuring a file and
// writing its size for people, path and web address tails, the program's version, and the
// reset of the download request.

#include "core/Unit_Util.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Bytes, KB, MB or GB with two decimals cut, never rounded: "1023 Bytes", "1.04 KB",
// "1023.99 KB". The separator is always ".", whatever the locale.
std::string FormatByteSize(std::int64_t size);

// A relative error bound as people read it: 0.0423 is "±4.2%". The separator is always ".".
std::string ErrorPercentText(double relative);

// The path followed by the native separator, unless it ends with one already.
std::string AddTrailingBackslash(const std::string& path);

// What follows the last "/" or "\": the file name of a web address or a path, query and
// escapes untouched.
std::string ExtractUrlFileName(const std::string& text);

// A whole number from `low` to `high`, written in decimal digits with an optional minus;
// nothing for any other text.
std::optional<std::int32_t> WholeNumber(std::string_view text, std::int32_t low, std::int32_t high);

// The size in bytes of the file at `path`; 0 when there is no such file.
std::int64_t FileSizeOf(const std::string& path);

// The program's compiled-in version: kind 0 gives "1.1.0", kind 1 the build "116"; any
// other kind an empty text.
std::string GetVersionText(int kind);

// Every member of the download request back to its starting value.
void ResetDownloadSettings(TDownloadStruct& info);
void ResetDownloadSettings();

// Outside text (a log's field, a server's reply, a path) as a terminal may show it: control
// characters, which could retitle, clear or reprogram the terminal, are written as escapes
// ("\x1b", and "\u009b" for the UTF-8 forms of C1 controls); everything else stays.
std::string TerminalText(std::string_view text);
