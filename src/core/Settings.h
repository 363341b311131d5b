#pragma once
// The settings file "qlx.ini": an INI file beside the program, or in the user's
// configuration folder when the program's folder cannot be written (SettingsFolder). Every access
// opens the file, handles one key and closes it again, so the file on disk is always current and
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
#include <functional>
#include <optional>
#include <string>
#include <string_view>

inline constexpr std::size_t MaxSettingsValueLength = 2047;

// The keys of qlx.ini, each with its section and name in the letter case of the program's
// writes (a first write creates them so; reads ignore letter case) and the value read when
// the file does not hold it. Every read and write of the program goes through these.
struct TSettingKey {
    std::string_view Section;
    std::string_view Name;
};
struct TTextSetting : TSettingKey {
    std::string_view Default;
};
struct TIntegerSetting : TSettingKey {
    std::int32_t Default;
};
struct TBoolSetting : TSettingKey {
    bool Default;
};
// The whole numbers a text setting may hold.
struct TNumberRange {
    std::int32_t Low;
    std::int32_t High;
};
// A folder whose default is the folder of that name beside the program, or in the user's
// data folder when the program's folder cannot be written (DataFolder).
struct TFolderSetting : TSettingKey {
    std::string_view DefaultName;
};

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
    // The same for one of the program's keys, with its default.
    std::string ReadString(const TTextSetting& setting) const;
    std::int32_t ReadInteger(const TIntegerSetting& setting) const;
    std::int32_t ReadInteger(const TSettingKey& key, std::int32_t defaultValue) const;
    // A text setting that holds a number, read as an integer; a value that is no number
    // gives the default's number.
    std::int32_t ReadInteger(const TTextSetting& setting) const;
    bool ReadBool(const TBoolSetting& setting) const;
    // A text setting that holds a whole number (decimal, an optional sign) within `range`:
    // the text stored, or the default when the key is missing; a stored text that is no such
    // number counts as the default too, and a message that names
    // the key, the file and the default taken is handed to `tell`.
    std::string ReadWholeNumber(const TTextSetting& setting, TNumberRange range,
                                const std::function<void(const std::string&)>& tell) const;
    // The start of the message about a stored text that cannot be read: "The setting \"Key\"
    // in section [Section] of <path> holds \"text\"".
    std::string HoldsText(const TSettingKey& key, std::string_view text) const;
    std::string ReadFolder(const TFolderSetting& setting, const std::string& appDir = AppDir) const;

    // A refused write throws EInOutError "Unable to write to <path>". The file is replaced
    // whole as ReplaceFileContent does it: a failed write leaves the old file whole, a
    // read-only file is refused, and a link's target is written.
    void WriteString(std::string_view section, std::string_view key, std::string_view value) const;
    void WriteBool(std::string_view section, std::string_view key, bool value) const;
    // The same write, a refusal ignored (the window geometry at closing).
    void WriteStringQuiet(std::string_view section, std::string_view key,
                          std::string_view value) const;
    void WriteString(const TSettingKey& key, std::string_view value) const;
    void WriteBool(const TSettingKey& key, bool value) const;
    void WriteStringQuiet(const TSettingKey& key, std::string_view value) const;

  private:
    std::string path_;
};

// SettingsFolder(appDir) + separator + "qlx.ini".
std::string SettingsFilePath(const std::string& appDir = AppDir);

// A signed 32-bit integer as the settings file writes it by hand or by program; nothing
// when the text is no such number.
std::optional<std::int32_t> ParseSettingsInteger(std::string_view text);

// The keys of the program.
inline constexpr TTextSetting LanguageSetting{{"WINDOW", "language"}, "English"};
// The window's position defaults to centring the default size on the screen.
inline constexpr TSettingKey WindowTopSetting{"Window", "top"};
inline constexpr TSettingKey WindowLeftSetting{"Window", "left"};
inline constexpr TIntegerSetting WindowWidthSetting{{"Window", "width"}, 638};
inline constexpr TIntegerSetting WindowHeightSetting{{"Window", "height"}, 468};
inline constexpr TBoolSetting WindowMaxSetting{{"Window", "max"}, false};
inline constexpr TBoolSetting ToolsBarSetting{{"WINDOW", "ToolsBar"}, true};
inline constexpr TBoolSetting StatusBarSetting{{"WINDOW", "StatusBar"}, true};
inline constexpr TBoolSetting TipsSetting{{"STARTUP", "Tips"}, true};
// The widths of the log list's "Time Range" and "File Size" columns; "Log Files" takes the rest.
inline constexpr TIntegerSetting TimeRangeWidthSetting{{"Window", "TimeRangeWidth"}, 180};
inline constexpr TIntegerSetting FileSizeWidthSetting{{"Window", "FileSizeWidth"}, 100};
// The project files opened or saved last, the latest first: "Project1" to "Project8".
inline constexpr std::string_view RecentProjectsSection = "Recent";
inline constexpr std::size_t RecentProjectCount = 8;
// The folder each file dialog showed when it was last confirmed; empty: the home folder.
inline constexpr TTextSetting LogFolderSetting{{"Folders", "LogFiles"}, ""};
inline constexpr TTextSetting ProjectFolderSetting{{"Folders", "Projects"}, ""};
// The web address of the last download from a web server.
inline constexpr TTextSetting DownloadAddressSetting{{"Download", "Address"}, ""};
inline constexpr TTextSetting DomainSetting{{"OPTION", "domain"}, "www.example.com"};
inline constexpr TTextSetting SessionsSetting{{"Option", "Sessions"}, "30"};
inline constexpr TNumberRange SessionsRange{1, 1440};
inline constexpr TTextSetting TimeZoneSetting{{"Option", "TimeZone"}, "0"};
// The hours a run shifts times by; the Options dialog offers -8 to 8 of them.
inline constexpr TNumberRange TimeZoneRange{-24, 24};
// The megabytes the detail tables and visits of a run may take together; past them, the
// tables keep estimates.
inline constexpr TIntegerSetting MemoryBudgetSetting{{"Option", "MemoryMB"}, 180};
// The worker threads that read a log; 0 (or below): as many as the CPUs the process may use.
inline constexpr TIntegerSetting ThreadsSetting{{"Option", "Threads"}, 0};
// The secret by which the samples of estimated tables pick their keys, drawn at random (128
// bits as hexadecimal digits) and written here when a run first needs it; any text is a key.
// Servers whose partial results are merged share it.
inline constexpr TTextSetting SampleKeySetting{{"Option", "SampleKey"}, ""};
// The user's country database (a GeoLite2 or DB-IP country file in the MaxMind format); empty:
// the one shipped in the program folder.
inline constexpr TTextSetting GeoIPDatabaseSetting{{"Option", "GeoIPDatabase"}, ""};
inline constexpr TFolderSetting ReportFolderSetting{{"Option", "Save"}, "report"};
// The format of the logs: "auto" (each file's own), a format's name (common, combined,
// vhost_combined, nginx, w3c), or an Apache LogFormat or nginx log_format string.
inline constexpr TTextSetting LogFormatSetting{{"Option", "LogFormat"}, "auto"};
// The clients whose lines are left out of every figure: addresses, networks (CIDR) and host
// names ("*.example.com": the names under example.com), separated by blanks, commas,
// semicolons or line breaks (analysis/LineFilters.h).
inline constexpr TTextSetting ExcludeHostsSetting{{"Option", "ExcludeHosts"}, ""};
// Whether the hits of robots are left out of every figure.
inline constexpr TBoolSetting IgnoreRobotsSetting{{"Option", "IgnoreRobots"}, false};
// Whether the clients' addresses are cut to their /24 (IPv4) and /48 (IPv6) before they count.
inline constexpr TBoolSetting AnonymizeSetting{{"Option", "Anonymize"}, false};
// The extensions of pages, downloads and images, blank-separated, searched as plain text.
inline constexpr TTextSetting PageExtensionsSetting{{"Option", "PageExtensions"},
                                                    "asp cfm html jsp php shtm shtml xml"};
inline constexpr TTextSetting DownloadExtensionsSetting{
    {"Option", "DownloadExtensions"}, "arc arj bin com dll exe gz pdf rar tar txt zip"};
inline constexpr TTextSetting ImageExtensionsSetting{{"Option", "ImageExtensions"},
                                                     "gif ico jpg jpeg png"};
// Read only: the program never writes the FTP section.
inline constexpr TTextSetting FtpPortSetting{{"FTP", "port"}, "21"};
inline constexpr TFolderSetting DownloadFolderSetting{{"FTP", "localpath"}, "DownloadFiles"};
inline constexpr TTextSetting FtpEmailSetting{{"FTP", "email"}, "anonymous@example.com"};
// The most seconds a download from a web or FTP server may take.
inline constexpr TIntegerSetting DownloadTimeoutSetting{{"FTP", "timeout"}, 3600};

// Centred on the screen; negative on a screen smaller than the window.
std::int32_t DefaultWindowTop(std::int32_t screenHeight);
std::int32_t DefaultWindowLeft(std::int32_t screenWidth);
// DataFolder(appDir) + separator + the setting's folder name.
std::string DefaultFolder(const TFolderSetting& setting, const std::string& appDir = AppDir);
// Makes the folder of qlx.ini and the default report and download folders in the user's
// folders where they are missing, as a program starts (a program folder that keeps them
// is left as the build laid it out); a folder that cannot be made is left to the first use
// to report.
void MakeUserFolders(const std::string& appDir = AppDir);
