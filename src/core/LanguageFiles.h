#pragma once
// Language files: one INI file a language in the folder "language" beside the program,
// named after the language ("German.ini"). They are read by the rules of the settings
// file and never written. English is built in: a language named "english" in any letter
// case, or no name at all, reads no file at start-up.

#include "core/Unit_Util.h"

#include <cstdint>
#include <string>
#include <vector>

// The program's folder "language" (ProgramFile), with a separator at the end.
std::string LanguageFolder(const std::string& appDir = AppDir);

// The folder's language file + ".ini".
std::string LanguageFilePath(const std::string& name, const std::string& appDir = AppDir);

// The menu captions of the language files: the names of the entries ending in ".ini"
// (letter case ignored) without their last four characters, in the order the file system
// lists them. Folders and hidden entries are left out; a missing folder gives none.
std::vector<std::string> LanguageCaptions(const std::string& appDir = AppDir);

bool IsBuiltInLanguage(const std::string& name);

// What a language file sets in the main window; a missing file, key or number gives the
// defaults: character set 1 (the system's default), 8 points and no caption.
struct TLanguageFile {
    std::int32_t Charset = 1;
    std::int32_t Size = 8;
    std::string Caption; // "a10000", in the file's character set
};
TLanguageFile ReadLanguageFile(const std::string& path);

// A text of section "string" ("a80000" and the other texts of the about box); empty when
// missing.
std::string ReadLanguageText(const std::string& path, const std::string& key);

// The name of the code page of a Windows font character set ("windows-1251" for 204);
// empty for the default set 1 and for sets that name no fixed code page (symbol, OEM) or
// that the program does not know: their texts are taken in the system's 8-bit encoding.
std::string CharsetCodePage(std::int32_t charset);
