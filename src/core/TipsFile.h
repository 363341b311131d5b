#pragma once
// The tips of the tip-of-the-day dialog: the program's file "english.tip" (ProgramFile),
// one tip a line, whatever the language.

#include "core/Unit_Util.h"

#include <optional>
#include <string>
#include <vector>

std::string TipsFilePath(const std::string& appDir = AppDir);

// The tips of the file, read as every text file of the program is read (blank lines and
// leading blanks vanish); nothing when the file does not exist. Throws EInOutError when it
// exists but cannot be read.
std::optional<std::vector<std::string>> ReadTipsFile(const std::string& path);
