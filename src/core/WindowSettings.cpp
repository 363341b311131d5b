/*
 * Moves the main window's state between plain structs and the settings file, one key per value.
 * The geometry, column widths and recent projects are written quietly, because they are saved as a
 * side effect of other work, while the bars, tips and language go through the writes that report a
 * refusal. The recent projects form a numbered list that is read whole, changed in memory and
 * written back whole.
 */
#include "core/WindowSettings.h"

TWindowSettings ReadWindowSettings(const TSettingsFile& file, std::int32_t screenWidth,
                                   std::int32_t screenHeight) {
    TWindowSettings settings;
    // Only the position depends on the screen, so its defaults are worked out here; the other keys
    // carry their own.
    settings.Geometry.Top = file.ReadInteger(WindowTopSetting, DefaultWindowTop(screenHeight));
    settings.Geometry.Left = file.ReadInteger(WindowLeftSetting, DefaultWindowLeft(screenWidth));
    settings.Geometry.Width = file.ReadInteger(WindowWidthSetting);
    settings.Geometry.Height = file.ReadInteger(WindowHeightSetting);
    settings.Max = file.ReadBool(WindowMaxSetting);
    settings.Tips = file.ReadBool(TipsSetting);
    settings.ToolsBar = file.ReadBool(ToolsBarSetting);
    settings.StatusBar = file.ReadBool(StatusBarSetting);
    settings.TimeRangeWidth = file.ReadInteger(TimeRangeWidthSetting);
    settings.FileSizeWidth = file.ReadInteger(FileSizeWidthSetting);
    return settings;
}

void SaveWindowGeometry(const TSettingsFile& file, bool maximized,
                        const TWindowGeometry& geometry) {
    // A maximized window keeps the position and size of its last closing in the normal
    // state, so that it returns to them when restored after the next start.
    file.WriteStringQuiet(WindowMaxSetting, maximized ? "1" : "0");
    // The maximized flag is already stored at this point, so returning leaves just the four
    // geometry keys untouched.
    if (maximized)
        return;
    file.WriteStringQuiet(WindowTopSetting, std::to_string(geometry.Top));
    file.WriteStringQuiet(WindowLeftSetting, std::to_string(geometry.Left));
    file.WriteStringQuiet(WindowWidthSetting, std::to_string(geometry.Width));
    file.WriteStringQuiet(WindowHeightSetting, std::to_string(geometry.Height));
}

void SaveListColumns(const TSettingsFile& file, std::int32_t timeRange, std::int32_t fileSize) {
    file.WriteStringQuiet(TimeRangeWidthSetting, std::to_string(timeRange));
    file.WriteStringQuiet(FileSizeWidthSetting, std::to_string(fileSize));
}

namespace {

std::string RecentProjectKey(std::size_t number) {
    return "Project" + std::to_string(number);
}

} // namespace

std::vector<std::string> ReadRecentProjects(const TSettingsFile& file) {
    std::vector<std::string> paths;
    // Keys count from 1, and blank entries are skipped, so a gap closes up: with Project1 blank
    // and Project2 set, the second path comes first.
    for (std::size_t number = 1; number <= RecentProjectCount; ++number)
        if (std::string path = file.ReadString(RecentProjectsSection, RecentProjectKey(number), "");
            !path.empty())
            paths.push_back(std::move(path));
    return paths;
}

void NoteRecentProject(const TSettingsFile& file, const std::string& path, bool keep) {
    std::vector<std::string> paths = ReadRecentProjects(file);
    // Taking the path out first keeps it from appearing twice: noting B in A, B, C gives B, A, C.
    // The comparison is by exact text.
    std::erase(paths, path);
    if (keep)
        paths.insert(paths.begin(), path);
    // Cuts off the oldest path or pads with empty ones, so that the loop below can index each slot
    // and blanks out keys no longer used.
    paths.resize(RecentProjectCount);
    for (std::size_t number = 1; number <= RecentProjectCount; ++number)
        file.WriteStringQuiet(RecentProjectsSection, RecentProjectKey(number), paths[number - 1]);
}

void WriteToolsBarShown(const TSettingsFile& file, bool shown) {
    file.WriteBool(ToolsBarSetting, shown);
}

void WriteStatusBarShown(const TSettingsFile& file, bool shown) {
    file.WriteBool(StatusBarSetting, shown);
}

void WriteStartupTips(const TSettingsFile& file, bool show) {
    file.WriteBool(TipsSetting, show);
}

std::string ReadLanguageName(const TSettingsFile& file) {
    return file.ReadString(LanguageSetting);
}

void WriteLanguageName(const TSettingsFile& file, const std::string& name) {
    file.WriteString(LanguageSetting, name);
}
