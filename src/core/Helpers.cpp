/*
 * Formats sizes, error bounds and outside text for display, and parses or measures small inputs.
 * The functions are independent of each other and report failure through their results: an empty
 * optional, 0 or an empty text. Only the reset without an argument touches shared state,
 * DownloadInfo.
 */
#include "core/Helpers.h"

#include "core/Version.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>

std::string FormatByteSize(std::int64_t size) {
    constexpr std::int64_t Kilo = 1024;
    // Negative sizes also end here and are written as plain bytes.
    if (size < Kilo)
        return std::to_string(size) + " Bytes";
    std::int64_t unit = Kilo * Kilo * Kilo;
    const char* suffix = " GB";
    if (size < Kilo * Kilo) {
        unit = Kilo;
        suffix = " KB";
    } else if (size < Kilo * Kilo * Kilo) {
        unit = Kilo * Kilo;
        suffix = " MB";
    }
    const std::int64_t whole = size / unit;
    // Integer division cuts the rest: 1072 bytes leave 48, and 48 * 100 / 1024 is 4, padded to
    // "1.04 KB".
    const std::int64_t hundredths = size % unit * 100 / unit;
    char text[48];
    std::snprintf(text, sizeof text, "%lld.%02lld%s", static_cast<long long>(whole),
                  static_cast<long long>(hundredths), suffix);
    return text;
}

// The small amount taken off before rounding up keeps binary noise from adding a tenth: 0.05 stays
// at 50 tenths, "5.0%", while 0.0501 goes up to 51, "5.1%".
std::string ErrorPercentText(double relative) {
    // Tenths of a percent, rounded up: a bound is never shown smaller than it is.
    const auto tenths = static_cast<std::int64_t>(std::ceil(relative * 1000.0 - 1e-9));
    return "\u00b1" + std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + "%";
}

// An empty path yields the separator alone.
std::string AddTrailingBackslash(const std::string& path) {
    if (!path.empty() && path.back() == PathSeparator)
        return path;
    return path + PathSeparator;
}

// A text that ends with a separator gives an empty name.
std::string ExtractUrlFileName(const std::string& text) {
    const std::size_t separator = text.find_last_of("/\\");
    return separator == std::string::npos ? text : text.substr(separator + 1);
}

std::optional<std::int32_t> WholeNumber(std::string_view text, std::int32_t low,
                                        std::int32_t high) {
    std::int32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character that is no digit, so "12a" is caught by the end
    // check; an empty text or one past 32 bits sets the error.
    if (error != std::errc() || stop != end || value < low || value > high)
        return std::nullopt;
    return value;
}

std::int64_t FileSizeOf(const std::string& path) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    // Any failure gives 0, so callers cannot tell a missing file from an empty one.
    return error ? 0 : static_cast<std::int64_t>(size);
}

std::string GetVersionText(int kind) {
    switch (kind) {
    case 0:
        return VersionNumberText;
    case 1:
        return VersionBuildText;
    default:
        return {};
    }
}

void ResetDownloadSettings(TDownloadStruct& info) {
    // Assigning a fresh value also covers members added later.
    info = TDownloadStruct{};
}

void ResetDownloadSettings() {
    ResetDownloadSettings(DownloadInfo);
}

std::string TerminalText(std::string_view text) {
    static constexpr char Hex[] = "0123456789abcdef";
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // 0 at the end of the text, so a final 0xC2 is copied as it is.
        const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        // Line feeds and tabs are escaped too, which keeps the result on one line.
        if (c < 0x20 || c == 0x7F) {
            shown += "\\x";
            shown += Hex[c >> 4];
            shown += Hex[c & 0xF];
        } else if (c == 0xC2 && next >= 0x80 && next <= 0x9F) {
            // In UTF-8 these characters are 0xC2 and a second byte equal to the code point, so
            // that byte supplies the digits and is then skipped.
            shown += "\\u00";
            shown += Hex[next >> 4];
            shown += Hex[next & 0xF];
            ++i;
        } else {
            shown += static_cast<char>(c);
        }
    }
    return shown;
}
