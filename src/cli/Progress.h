// The progress of a file's reading, as a bar on the terminal.

#pragma once

#include "analysis/LogReader.h"

#include <string>

// What follows the reading of `path`: a bar on one line of standard error when that is a
// terminal, redrawn when the share read changes; nothing for standard input, which has no
// size to show a share of, nor when standard error goes elsewhere.
TReadProgress ProgressFor(const std::string& path);

// Clears the line of the bar of `path`, where it has one.
void EndProgress(const std::string& path);
