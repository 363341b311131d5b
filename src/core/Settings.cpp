/*
 * Reads and changes single values of an INI file, and names the folders and window position that
 * stand as defaults. Nothing is cached: each read and write loads the whole file, cuts it into
 * lines and finds the section, then the key, without regard to letter case. The typed readers all
 * rest on the three-argument ReadString and parse the text it returns. A write alters or inserts
 * one line, joins all the lines again and hands the result to ReplaceFileContent, so comments and
 * unknown lines survive.
 */
#include "core/Settings.h"

#include "core/Errors.h"
#include "core/Helpers.h"
#include "core/ProgramFolders.h"
#include "core/ReplaceFile.h"
#include "core/SameText.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::string_view Blanks = " \t";
// Given to lines the store adds, whatever ending the other lines of the file have.
constexpr std::string_view LineEnd = "\r\n";

std::string_view Trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(Blanks);
    // Text of blanks alone must stop here, as substr throws when its start lies past the end.
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(Blanks) - first + 1);
}

// One line of the file with its own line end, so that lines the store does not touch are
// written back byte for byte.
struct TIniLine {
    std::string text;   // without the line end
    std::string ending; // "\r\n", "\n" or empty at the end of the file
};

enum class TLineKind { Section, Entry, Other };

// The views point into the text given to Classify, so that text must stay alive and unchanged
// while they are used.
struct TLineMeaning {
    TLineKind kind = TLineKind::Other;
    std::string_view name;  // section or key name, blanks removed
    std::string_view value; // after "=", untouched
};

// Blanks at the start do not matter, so "  [ Main ] x" is the section "Main" and what follows the
// bracket is ignored. Only ";" starts a comment: "#a=1" is an entry named "#a".
TLineMeaning Classify(std::string_view text) {
    const std::string_view line = Trim(text);
    if (line.starts_with('[')) {
        const std::size_t close = line.find(']');
        if (close != std::string_view::npos)
            return {TLineKind::Section, Trim(line.substr(1, close - 1)), {}};
        // A bracket left open makes no entry either, even where the line holds "=": "[a=b" is
        // Other.
        return {};
    }
    if (line.starts_with(';'))
        return {};
    const std::size_t equals = line.find('=');
    // A line such as "=5" has no name to look up and is passed over.
    if (equals == std::string_view::npos || Trim(line.substr(0, equals)).empty())
        return {};
    // The first "=" parts name from value, so "url=a=b" gives "url" and "a=b".
    return {TLineKind::Entry, Trim(line.substr(0, equals)), line.substr(equals + 1)};
}

// Joining text and ending of all the lines gives back the content exactly. "a=1\r\nb=2" becomes
// "a=1" with "\r\n" and "b=2" with an empty ending; a line end that closes the content adds no
// empty line after it, and empty content gives no lines.
std::vector<TIniLine> SplitLines(const std::string& content) {
    std::vector<TIniLine> lines;
    std::size_t pos = 0;
    while (pos < content.size()) {
        const std::size_t lf = content.find('\n', pos);
        const std::size_t end = lf == std::string::npos ? content.size() : lf;
        std::size_t textEnd = end;
        // A "\r" belongs to the ending only right before "\n"; elsewhere it stays in the text. The
        // test against `pos` keeps a file that starts with "\n" from being read before its first
        // byte.
        if (lf != std::string::npos && textEnd > pos && content[textEnd - 1] == '\r')
            --textEnd;
        // For "a\r\n" textEnd is 1 and end is 2, so the ending takes 2 + 1 - 1 = 2 characters;
        // without a "\n" both are equal and it takes none.
        lines.push_back(
            {content.substr(pos, textEnd - pos),
             content.substr(textEnd, lf == std::string::npos ? end - textEnd : end + 1 - textEnd)});
        pos = lf == std::string::npos ? content.size() : lf + 1;
    }
    return lines;
}

// The whole file, or nothing when it does not exist; false when it exists but cannot be
// read.
bool ReadContent(const std::string& path, std::string& content) {
    content.clear();
    std::error_code error;
    // A missing file sets no error and so counts as read, with empty content; a lookup that fails
    // for another reason gives false. WriteString relies on the difference: it may create the
    // first file but must not replace the second.
    if (!fs::exists(path, error))
        return !error;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad())
        return false;
    content = buffer.str();
    return true;
}

// The index of the first line of the named section, or the number of lines.
std::size_t FindSection(const std::vector<TIniLine>& lines, std::string_view section) {
    // When a section stands twice in the file, its second block is neither read nor written.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const TLineMeaning meaning = Classify(lines[i].text);
        if (meaning.kind == TLineKind::Section && SameText(meaning.name, section))
            return i;
    }
    return lines.size();
}

// The index of the line after the section's entries, starting from its header.
std::size_t SectionEnd(const std::vector<TIniLine>& lines, std::size_t header) {
    // Comments and blank lines count as part of the section. `header` must be a valid index; for a
    // header on the last line the result is the number of lines.
    std::size_t end = header + 1;
    while (end < lines.size() && Classify(lines[end].text).kind != TLineKind::Section)
        ++end;
    return end;
}

// Takes off one pair of like quotes, which keeps the blanks inside them: "' x '" gives " x ". A
// lone quote or an unlike pair stays as text. The length limit is applied last, so the quotes do
// not count towards it.
std::string Unquote(std::string_view value) {
    value = Trim(value);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return std::string(value.substr(0, MaxSettingsValueLength));
}

// Hexadecimal digits give the 32-bit pattern: "FFFFFFFF" is -1.
std::optional<std::int32_t> ParseHex(std::string_view digits) {
    if (digits.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : digits) {
        int digit = 0;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        value = value * 16 + digit;
        // Tested after each digit, so the 64-bit value never comes near its own limit however many
        // digits follow; leading zeros do no harm.
        if (value > 0xFFFFFFFFu)
            return std::nullopt;
    }
    // The upper half of the range turns negative: "80000000" gives -2147483648.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

std::optional<std::int32_t> ParseDecimal(std::string_view text) {
    const bool negative = text.starts_with('-');
    if (negative || text.starts_with('+'))
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    std::int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
        // Lets 2147483648 pass, one more than INT32_MAX, since "-2147483648" is valid. Stopping
        // here also keeps a long row of digits from overflowing the sum.
        if (value > std::int64_t{INT32_MAX} + 1)
            return std::nullopt;
    }
    value = negative ? -value : value;
    // The same magnitude without a minus is refused here.
    if (value > INT32_MAX)
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

} // namespace

// Takes "255", "0xFF" and "$FF" alike. A sign goes with decimal digits only, so "-0x10" is no
// number, and "0x" alone falls to ParseDecimal, which refuses its "x". Blanks are not skipped.
std::optional<std::int32_t> ParseSettingsInteger(std::string_view text) {
    if (text.size() > 2 && (text.starts_with("0x") || text.starts_with("0X")))
        return ParseHex(text.substr(2));
    if (text.starts_with('$'))
        return ParseHex(text.substr(1));
    return ParseDecimal(text);
}

// The default stands in for an unreadable file, a missing section or a missing key, and is
// returned as given, neither unquoted nor cut. A key that is there with nothing after "=" gives an
// empty text instead.
std::string TSettingsFile::ReadString(std::string_view section, std::string_view key,
                                      std::string_view defaultValue) const {
    std::string content;
    if (!ReadContent(path_, content))
        return std::string(defaultValue);
    const std::vector<TIniLine> lines = SplitLines(content);
    const std::size_t header = FindSection(lines, section);
    if (header == lines.size())
        return std::string(defaultValue);
    const std::size_t end = SectionEnd(lines, header);
    for (std::size_t i = header + 1; i < end; ++i) {
        const TLineMeaning meaning = Classify(lines[i].text);
        // The first of several equal keys wins, the same one that WriteString changes.
        if (meaning.kind == TLineKind::Entry && SameText(meaning.name, key))
            return Unquote(meaning.value);
    }
    return std::string(defaultValue);
}

std::int32_t TSettingsFile::ReadInteger(std::string_view section, std::string_view key,
                                        std::int32_t defaultValue) const {
    // The empty default is no number, so a missing key ends at `defaultValue` just as a malformed
    // value does.
    const std::string text = ReadString(section, key, {});
    return ParseSettingsInteger(text).value_or(defaultValue);
}

bool TSettingsFile::ReadBool(std::string_view section, std::string_view key,
                             bool defaultValue) const {
    // Any number but 0 is true, so "2" is; a word such as "true" is no number and gives the
    // default.
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TSettingsFile::WriteString(std::string_view section, std::string_view key,
                                std::string_view value) const {
    std::string content;
    // Going on with empty content here would replace all the user's other settings with this one.
    if (!ReadContent(path_, content))
        throw EInOutError("Unable to write to " + path_);
    std::vector<TIniLine> lines = SplitLines(content);
    const std::size_t header = FindSection(lines, section);
    if (header == lines.size()) {
        // Without this a file ending in "a=1" would get the new header on that same line, as
        // "a=1[Section]".
        if (!lines.empty() && lines.back().ending.empty())
            lines.back().ending = LineEnd;
        lines.push_back({"[" + std::string(section) + "]", std::string(LineEnd)});
        lines.push_back({std::string(key) + "=" + std::string(value), std::string(LineEnd)});
    } else {
        const std::size_t end = SectionEnd(lines, header);
        // `end` stands for "not found", as no entry of the section can have that index.
        std::size_t found = end;
        // In a section with no filled lines the new key goes right below the header.
        std::size_t lastFilled = header;
        for (std::size_t i = header + 1; i < end && found == end; ++i) {
            const TLineMeaning meaning = Classify(lines[i].text);
            if (meaning.kind == TLineKind::Entry && SameText(meaning.name, key))
                found = i;
            if (!Trim(lines[i].text).empty())
                lastFilled = i;
        }
        if (found != end) {
            // The key keeps the letter case it has in the file.
            const std::string name(Classify(lines[found].text).name);
            // Blanks around the name and the old value go, so "  Key = old" becomes "Key=new"; the
            // line keeps its own ending.
            lines[found].text = name + "=" + std::string(value);
        } else {
            // After the section's last line that is not blank, so blank lines that part
            // it from the next section stay where they are.
            if (lines[lastFilled].ending.empty())
                lines[lastFilled].ending = LineEnd;
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(lastFilled) + 1,
                         {std::string(key) + "=" + std::string(value), std::string(LineEnd)});
        }
    }
    std::string updated;
    for (const TIniLine& line : lines)
        updated += line.text + line.ending;
    // The user's configuration folder is made by the first write that needs it.
    std::error_code ignored;
    // A failure needs no test here: ReplaceFileContent cannot open a folder that is missing and
    // throws.
    fs::create_directories(fs::path(path_).parent_path(), ignored);
    try {
        ReplaceFileContent(path_, updated, TLinkAtEnd::Follow);
    } catch (const EInOutError&) {
        // Callers get one message for a failed read and a failed replacement alike; the system's
        // reason is dropped.
        throw EInOutError("Unable to write to " + path_);
    }
}

void TSettingsFile::WriteBool(std::string_view section, std::string_view key, bool value) const {
    WriteString(section, key, value ? "1" : "0");
}

void TSettingsFile::WriteStringQuiet(std::string_view section, std::string_view key,
                                     std::string_view value) const {
    // Only EInOutError is swallowed; anything else, such as a lack of memory, still reaches the
    // caller.
    try {
        WriteString(section, key, value);
    } catch (const EInOutError&) {
    }
}

std::string TSettingsFile::ReadString(const TTextSetting& setting) const {
    return ReadString(setting.Section, setting.Name, setting.Default);
}

std::int32_t TSettingsFile::ReadInteger(const TIntegerSetting& setting) const {
    return ReadInteger(setting.Section, setting.Name, setting.Default);
}

std::int32_t TSettingsFile::ReadInteger(const TSettingKey& key, std::int32_t defaultValue) const {
    return ReadInteger(key.Section, key.Name, defaultValue);
}

std::int32_t TSettingsFile::ReadInteger(const TTextSetting& setting) const {
    // A default text that is itself no number counts as 0.
    return ReadInteger(setting, ParseSettingsInteger(setting.Default).value_or(0));
}

bool TSettingsFile::ReadBool(const TBoolSetting& setting) const {
    return ReadBool(setting.Section, setting.Name, setting.Default);
}

std::string
TSettingsFile::ReadWholeNumber(const TTextSetting& setting, TNumberRange range,
                               const std::function<void(const std::string&)>& tell) const {
    const std::string text = ReadString(setting);
    // One sign: "+" may stand where "-" would.
    const bool plus = text.starts_with('+') && !text.starts_with("+-");
    const std::string_view digits = std::string_view(text).substr(plus ? 1 : 0);
    // The text goes back as it was written, plus sign included: "+5" is tested as "5" but returned
    // as "+5".
    if (WholeNumber(digits, range.Low, range.High))
        return text;
    // `tell` must hold a function, as calling an empty one throws; it is called only when a value
    // is refused.
    tell(HoldsText(setting, text) + ", which is not a whole number from " +
         std::to_string(range.Low) + " to " + std::to_string(range.High) + "; the default " +
         std::string(setting.Default) + " is taken.");
    return std::string(setting.Default);
}

// Ends without a full stop, so that the caller can finish the sentence.
std::string TSettingsFile::HoldsText(const TSettingKey& key, std::string_view text) const {
    return "The setting \"" + std::string(key.Name) + "\" in section [" + std::string(key.Section) +
           "] of " + path_ + " holds \"" + std::string(text) + "\"";
}

std::string TSettingsFile::ReadFolder(const TFolderSetting& setting,
                                      const std::string& appDir) const {
    return ReadString(setting.Section, setting.Name, DefaultFolder(setting, appDir));
}

void TSettingsFile::WriteString(const TSettingKey& key, std::string_view value) const {
    WriteString(key.Section, key.Name, value);
}

void TSettingsFile::WriteBool(const TSettingKey& key, bool value) const {
    WriteBool(key.Section, key.Name, value);
}

void TSettingsFile::WriteStringQuiet(const TSettingKey& key, std::string_view value) const {
    WriteStringQuiet(key.Section, key.Name, value);
}

std::string SettingsFilePath(const std::string& appDir) {
    return SettingsFolder(appDir) + PathSeparator + "qlx.ini";
}

std::int32_t DefaultWindowTop(std::int32_t screenHeight) {
    // Centres a window of the default height; on a screen lower than that the result can be
    // negative.
    return (screenHeight - WindowHeightSetting.Default) / 2;
}

std::int32_t DefaultWindowLeft(std::int32_t screenWidth) {
    return (screenWidth - WindowWidthSetting.Default) / 2;
}

// Only puts the path together; the folder need not exist.
std::string DefaultFolder(const TFolderSetting& setting, const std::string& appDir) {
    return DataFolder(appDir) + PathSeparator + std::string(setting.DefaultName);
}

void MakeUserFolders(const std::string& appDir) {
    // A program folder is laid out by the build and left as it is.
    if (KeepsUserFilesBeside(appDir))
        return;
    // Failures are passed over, and one folder that cannot be made does not keep the next from
    // being tried. The report and download folders made are the default ones, whatever the
    // settings file names.
    std::error_code ignored;
    for (const std::string& folder :
         {SettingsFolder(appDir), DefaultFolder(ReportFolderSetting, appDir),
          DefaultFolder(DownloadFolderSetting, appDir)})
        fs::create_directories(folder, ignored);
}
