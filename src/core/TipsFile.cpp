/*
 * Locates the tips file and loads it whole into memory, one string per line.
 */
#include "core/TipsFile.h"

#include "core/ProgramFolders.h"
#include "core/TextLineReader.h"

#include <filesystem>

std::string TipsFilePath(const std::string& appDir) {
    return ProgramFile("english.tip", appDir);
}

std::optional<std::vector<std::string>> ReadTipsFile(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::exists(path, error))
        return std::nullopt;
    TTextLineReader reader(path);
    std::vector<std::string> tips;
    std::string_view line;
    // The view lasts only until the next call, so each line is copied.
    while (reader.NextLine(line))
        tips.emplace_back(line);
    return tips;
}
