// The settings store on any file: reading gives a value or the default, and writing a key
// then reading it back gives the value written while every other key reads as before.

#include "FuzzSupport.h"

#include "core/Settings.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <utility>
#include <vector>

namespace {

constexpr std::string_view Missing = "\x01missing";

std::string_view Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool SameName(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

// Every name the file might hold as a section or a key: more than it holds is harmless,
// a name it does not hold reads as the default before and after.
void GatherNames(std::string_view content, std::set<std::string>& sections,
                 std::set<std::string>& keys) {
    while (!content.empty() && sections.size() < 8 && keys.size() < 16) {
        const std::size_t lf = content.find('\n');
        std::string_view line = Trimmed(content.substr(0, lf));
        content.remove_prefix(lf == std::string_view::npos ? content.size() : lf + 1);
        if (line.starts_with('[') && line.find(']') != std::string_view::npos)
            sections.emplace(Trimmed(line.substr(1, line.find(']') - 1)));
        else if (line.find('=') != std::string_view::npos)
            keys.emplace(Trimmed(line.substr(0, line.find('='))));
    }
}

// A name of a few letters; the letter case varies, so it meets names of the file in
// another case.
std::string Name(TFuzzInput& pieces) {
    static constexpr std::string_view letters = "abAB";
    const std::uint8_t byte = pieces.Byte();
    std::string name;
    for (int i = 0; i <= byte % 3; ++i)
        name += letters[(byte >> (2 + 2 * i)) & 3];
    return name;
}

// The value as the store can give it back: one line, no blanks around it, not enclosed in
// quotes, at most MaxSettingsValueLength characters.
std::string Value(std::string_view raw) {
    std::string value;
    for (const char c : raw)
        if (c != '\r' && c != '\n')
            value += c;
    value = std::string(Trimmed(value)).substr(0, MaxSettingsValueLength - 1);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\''))
        value += 'x';
    return value;
}

} // namespace

void FuzzSettings(std::string_view input) {
    TFuzzInput pieces(input);
    const std::string section = Name(pieces);
    const std::string key = Name(pieces);
    const std::string value = Value(pieces.Field());
    const std::string_view content = pieces.Rest();
    const TSettingsFile settings(WriteFuzzFile("qlx.ini", content));

    std::set<std::string> sections{section};
    std::set<std::string> keys{key};
    GatherNames(content, sections, keys);
    std::vector<std::pair<std::string, std::string>> before;
    for (const std::string& s : sections)
        for (const std::string& k : keys) {
            std::string read = settings.ReadString(s, k, Missing);
            FuzzCheck(read.size() <= MaxSettingsValueLength, "a value is cut to its limit");
            settings.ReadInteger(s, k, -1);
            before.emplace_back(s + "\n" + k, std::move(read));
        }

    settings.WriteString(section, key, value);
    FuzzCheck(settings.ReadString(section, key, Missing) == value, "a written value reads back");
    std::size_t index = 0;
    for (const std::string& s : sections)
        for (const std::string& k : keys) {
            const auto& [name, read] = before[index++];
            if (SameName(s, section) && SameName(k, key))
                continue;
            FuzzCheck(settings.ReadString(s, k, Missing) == read,
                      "a write leaves every other key as it was: " + name);
        }
}
