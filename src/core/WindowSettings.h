#pragma once
// The main window's keys of the settings file: its geometry, the two bars, the tips at
// start-up and the language. The window moves these values to and from its controls.

#include "core/Settings.h"

#include <cstdint>
#include <string>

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
};

// The stored window settings; a missing key gives its default, the position centring the
// default size on a screen of the given size.
TWindowSettings ReadWindowSettings(const TSettingsFile& file, std::int32_t screenWidth,
                                   std::int32_t screenHeight);

// Writes "max" and, when the window is not maximized, its position and size; a refused
// write is ignored, so closing never fails.
void SaveWindowGeometry(const TSettingsFile& file, bool maximized, const TWindowGeometry& geometry);

// The choices stored at once when they change; a refused write throws EInOutError.
void WriteToolsBarShown(const TSettingsFile& file, bool shown);
void WriteStatusBarShown(const TSettingsFile& file, bool shown);
void WriteStartupTips(const TSettingsFile& file, bool show);

std::string ReadLanguageName(const TSettingsFile& file);
void WriteLanguageName(const TSettingsFile& file, const std::string& name);
