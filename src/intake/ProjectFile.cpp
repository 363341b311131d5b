/*
 * Turns a list of log paths into lines of text and back, without checking that the logs exist.
 */
#include "intake/ProjectFile.h"

#include "core/ReplaceFile.h"
#include "core/TextLineReader.h"

std::vector<std::string> ReadProjectFile(const std::string& path) {
    TTextLineReader reader(path);
    std::vector<std::string> paths;
    std::string_view line;
    while (reader.NextLine(line))
        paths.emplace_back(line);
    return paths;
}

void WriteProjectFile(const std::string& path, const std::vector<std::string>& paths) {
    // The whole text is gathered first, so the target is replaced in one call.
    std::string text;
    for (const std::string& line : paths) {
        text += line;
        text += "\r\n";
    }
    ReplaceFileContent(path, text);
}
