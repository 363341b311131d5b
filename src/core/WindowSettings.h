#pragma once
// The main window's keys of the settings file: its geometry, the two bars, the tips at
// start-up, the language, the list's column widths and the recent projects. The window moves these
// values to and from its controls.

#include "core/Settings.h"

#include <cstdint>
#include <string>
#include <vector>

struct TWindowGeometry {
    std::int32_t Top = 0;
    std::int32_t Left = 0;
    std::int32_t Width = WindowWidthSetting.Default;
    std::int32_t Height = WindowHeightSetting.Default;
};

struct TWindowSettings {
    TWindowGeometry Geometry;
    bool Max = WindowMaxSetting.Default;
    bool Tips = TipsSetting.Default;
    bool ToolsBar = ToolsBarSetting.Default;
    bool StatusBar = StatusBarSetting.Default;
    std::int32_t TimeRangeWidth = TimeRangeWidthSetting.Default;
    std::int32_t FileSizeWidth = FileSizeWidthSetting.Default;
};

// The stored window settings; a missing key gives its default, the position centring the
// default size on a screen of the given size.
TWindowSettings ReadWindowSettings(const TSettingsFile& file, std::int32_t screenWidth,
                                   std::int32_t screenHeight);

// Writes "max" and, when the window is not maximized, its position and size; a refused
// write is ignored, so closing never fails.
void SaveWindowGeometry(const TSettingsFile& file, bool maximized, const TWindowGeometry& geometry);

// The widths of the log list's "Time Range" and "File Size" columns; a refused write is
// ignored, as the geometry's.
void SaveListColumns(const TSettingsFile& file, std::int32_t timeRange, std::int32_t fileSize);

// The recent project files, the latest first, at most RecentProjectCount, none empty.
std::vector<std::string> ReadRecentProjects(const TSettingsFile& file);
// Puts `path` first among the recent projects (or takes it out, when `keep` is false) and
// stores the list; a refused write is ignored.
void NoteRecentProject(const TSettingsFile& file, const std::string& path, bool keep = true);

// The choices stored at once when they change; a refused write throws EInOutError.
void WriteToolsBarShown(const TSettingsFile& file, bool shown);
void WriteStatusBarShown(const TSettingsFile& file, bool shown);
void WriteStartupTips(const TSettingsFile& file, bool show);

std::string ReadLanguageName(const TSettingsFile& file);
void WriteLanguageName(const TSettingsFile& file, const std::string& name);
