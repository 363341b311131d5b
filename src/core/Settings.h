#pragma once
// The settings file "qlx.ini": an INI file beside the program. Every access opens the
// file, handles one key and closes it again, so the file on disk is always current and
// may be edited by hand between two accesses.
//
// Rules: section and key names match without regard to letter case, and the letter case
// of the first write stays; a value read loses the blanks around it and one pair of
// enclosing double or single quotes, and is cut to 2047 characters; integers are decimal,
// or hexadecimal after "0x", "0X" or "$"; Booleans are integers, written as "1" and "0".
// A write replaces the value in place, appends a missing key to its section and a missing
// section to the end of the file, and creates the file; every other line stays as it was.

#include "core/Unit_Util.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

inline constexpr std::size_t MaxSettingsValueLength = 2047;

class TSettingsFile {
  public:
    explicit TSettingsFile(std::string path) : path_(std::move(path)) {}

    const std::string& Path() const { return path_; }

    // A missing or unreadable file, section or key, or a value of the wrong form, gives
    // the default.
    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view defaultValue) const;
    std::int32_t ReadInteger(std::string_view section, std::string_view key,
                             std::int32_t defaultValue) const;
    bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;

    // A refused write throws EInOutError "Unable to write to <path>". The file is replaced
    // whole as ReplaceFileContent does it: a failed write leaves the old file whole, a
    // read-only file is refused, and a link's target is written.
    void WriteString(std::string_view section, std::string_view key, std::string_view value) const;
    void WriteBool(std::string_view section, std::string_view key, bool value) const;
    // The same write, a refusal ignored (the window geometry at closing).
    void WriteStringQuiet(std::string_view section, std::string_view key,
                          std::string_view value) const;

  private:
    std::string path_;
};

// AppDir + separator + "qlx.ini".
std::string SettingsFilePath(const std::string& appDir = AppDir);

// A signed 32-bit integer as the settings file writes it by hand or by program; nothing
// when the text is no such number.
std::optional<std::int32_t> ParseSettingsInteger(std::string_view text);

// The defaults of the keys, read when the file does not hold them.
inline constexpr const char* DefaultLanguage = "English";
inline constexpr std::int32_t DefaultWindowWidth = 638;
inline constexpr std::int32_t DefaultWindowHeight = 468;
// Centred on the screen; negative on a screen smaller than the window.
std::int32_t DefaultWindowTop(std::int32_t screenHeight);
std::int32_t DefaultWindowLeft(std::int32_t screenWidth);
inline constexpr bool DefaultWindowMax = false;
inline constexpr bool DefaultToolsBar = true;
inline constexpr bool DefaultStatusBar = true;
inline constexpr bool DefaultTips = true;
inline constexpr const char* DefaultDomain = "www.example.com";
inline constexpr const char* DefaultSessions = "30";
inline constexpr std::int32_t DefaultTimeZone = 0;
inline constexpr const char* DefaultTimeZoneText = "0";
inline constexpr const char* DefaultFtpPort = "21";
inline constexpr const char* DefaultEmail = "anonymous@example.com";
// AppDir + separator + "report".
std::string DefaultSaveFolder(const std::string& appDir = AppDir);
// AppDir + separator + "DownloadFiles".
std::string DefaultLocalPath(const std::string& appDir = AppDir);
