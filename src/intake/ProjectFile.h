#pragma once
// The log project file (".qlx"): one log file path a line, in list order, nothing else.

#include <string>
#include <vector>

// The paths the project file names, in file order. Bytes of 32 or less before a line are
// skipped (blank lines and leading blanks vanish), a line runs to LF with its CR bytes
// dropped and its trailing blanks kept, and a byte 26 ends the file.
// Throws EInOutError, naming the file, when it cannot be opened or read.
std::vector<std::string> ReadProjectFile(const std::string& path);

// Writes each path as one line ended by CR LF; no paths give an empty file. The text goes
// to a new file beside the target that then replaces it, so a failed write leaves an
// existing project file as it was. Throws EInOutError, naming the file, on any failure.
void WriteProjectFile(const std::string& path, const std::vector<std::string>& paths);
