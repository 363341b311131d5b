/*
 * Loads and stores the window's geometry, bars, startup tips and language in the settings file.
 * Reading gives each value a default, so a missing entry still yields a usable setting. Geometry
 * is saved together, while the bars, the tips and the language each have a writer of their own.
 */
#include "app/WindowSettings.h"

TWindowSettings ReadWindowSettings(const TSettingsFile& file, std::int32_t screenWidth,
                                   std::int32_t screenHeight) {
    TWindowSettings settings;
    // The default position depends on the screen size passed in, whereas the default width and
    // height are fixed.
    settings.Geometry.Top = file.ReadInteger("Window", "top", DefaultWindowTop(screenHeight));
    settings.Geometry.Left = file.ReadInteger("Window", "left", DefaultWindowLeft(screenWidth));
    settings.Geometry.Width = file.ReadInteger("Window", "width", DefaultWindowWidth);
    settings.Geometry.Height = file.ReadInteger("Window", "height", DefaultWindowHeight);
    settings.Max = file.ReadBool("Window", "max", DefaultWindowMax);
    settings.Tips = file.ReadBool("startup", "tips", DefaultTips);
    // The readers and writers spell sections and keys in different case ("window" here, "WINDOW"
    // when written), so a saved value is found again only if the lookup ignores case.
    settings.ToolsBar = file.ReadBool("window", "toolsbar", DefaultToolsBar);
    settings.StatusBar = file.ReadBool("window", "statusbar", DefaultStatusBar);
    return settings;
}

void SaveWindowGeometry(const TSettingsFile& file, bool maximized,
                        const TWindowGeometry& geometry) {
    // A maximized window keeps the position and size of its last closing in the normal
    // state, so that it returns to them when restored after the next start.
    file.WriteStringQuiet("Window", "max", maximized ? "1" : "0");
    // The flag is already written at this point, so a maximized closing still updates it.
    if (maximized)
        return;
    file.WriteStringQuiet("Window", "top", std::to_string(geometry.Top));
    file.WriteStringQuiet("Window", "left", std::to_string(geometry.Left));
    file.WriteStringQuiet("Window", "width", std::to_string(geometry.Width));
    file.WriteStringQuiet("Window", "height", std::to_string(geometry.Height));
}

void WriteToolsBarShown(const TSettingsFile& file, bool shown) {
    file.WriteBool("WINDOW", "ToolsBar", shown);
}

void WriteStatusBarShown(const TSettingsFile& file, bool shown) {
    file.WriteBool("WINDOW", "StatusBar", shown);
}

void WriteStartupTips(const TSettingsFile& file, bool show) {
    file.WriteBool("STARTUP", "Tips", show);
}

std::string ReadLanguageName(const TSettingsFile& file) {
    return file.ReadString("WINDOW", "language", DefaultLanguage);
}

void WriteLanguageName(const TSettingsFile& file, const std::string& name) {
    file.WriteString("WINDOW", "language", name);
}
