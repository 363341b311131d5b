/*
 * Lists the language files, builds their paths and reads their values through TSettingsFile. Each
 * path is worked out from the caller's appDir on every call and nothing is cached, so the
 * functions share no state and need no order of calls. Text is returned as read; CharsetCodePage
 * maps a character set number to a code page name without converting anything.
 */
#include "core/LanguageFiles.h"

#include "core/Helpers.h"
#include "core/ProgramFolders.h"
#include "core/SameText.h"
#include "core/Settings.h"

#include <filesystem>
#include <utility>

namespace {

constexpr std::string_view LanguageExtension = ".ini";

bool HasLanguageExtension(std::string_view name) {
    // The length is tested first: for a shorter name the subtraction would wrap and substr would
    // throw.
    return name.size() >= LanguageExtension.size() &&
           SameText(name.substr(name.size() - LanguageExtension.size()), LanguageExtension);
}

} // namespace

std::string LanguageFolder(const std::string& appDir) {
    return AddTrailingBackslash(ProgramFile("language", appDir));
}

std::string LanguageFilePath(const std::string& name, const std::string& appDir) {
    return LanguageFolder(appDir) + name + std::string(LanguageExtension);
}

std::vector<std::string> LanguageCaptions(const std::string& appDir) {
    std::vector<std::string> captions;
    std::error_code error;
    std::filesystem::directory_iterator it(LanguageFolder(appDir), error);
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        const std::string name = it->path().filename().string();
        // An error from is_directory does not end the listing, because the increment overwrites it
        // before the loop tests it again.
        if (name.starts_with('.') || !HasLanguageExtension(name) || it->is_directory(error))
            continue;
        // "German.ini" has 10 characters, so the first 10 - 4 = 6 remain: "German".
        captions.push_back(name.substr(0, name.size() - LanguageExtension.size()));
    }
    return captions;
}

bool IsBuiltInLanguage(const std::string& name) {
    return name.empty() || SameText(name, "english");
}

TLanguageFile ReadLanguageFile(const std::string& path) {
    const TSettingsFile file(path);
    TLanguageFile language;
    // The fallbacks are the struct's own initial values, so the defaults are kept in one place.
    language.Charset = file.ReadInteger("FONT", "Charset", language.Charset);
    language.Size = file.ReadInteger("FONT", "Size", language.Size);
    language.Caption = file.ReadString("string", "a10000", "");
    return language;
}

std::string ReadLanguageText(const std::string& path, const std::string& key) {
    return TSettingsFile(path).ReadString("string", key, "");
}

std::string CharsetCodePage(std::int32_t charset) {
    static constexpr std::pair<std::int32_t, const char*> CodePages[] = {
        {0, "windows-1252"},   {77, "macintosh"},     {128, "Shift_JIS"},    {129, "windows-949"},
        {134, "GBK"},          {136, "Big5"},         {161, "windows-1253"}, {162, "windows-1254"},
        {163, "windows-1258"}, {177, "windows-1255"}, {178, "windows-1256"}, {186, "windows-1257"},
        {204, "windows-1251"}, {222, "windows-874"},  {238, "windows-1250"},
    };
    for (const auto& [code, name] : CodePages)
        if (code == charset)
            return name;
    return {};
}
