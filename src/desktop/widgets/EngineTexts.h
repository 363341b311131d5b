#pragma once
// The engine's texts in the user's language. The engine (plain C++) writes its messages
// and the log list's cells in English, as quorvane-cli prints them; the windows show them
// through Qt's translations (context "EngineText"), from a table of the engine's messages
// with their variable parts (paths, numbers, the system's error text) as %1, %2, ...
// Those parts are kept as they are.

#include <QString>

#include <span>
#include <string>

// The engine's messages as templates, in the table's order: the first that matches wins.
std::span<const char* const> EngineMessageTemplates();

// `message` (local 8-bit) in the user's language, line by line: each line that one of the
// templates matches becomes that template's translation with the line's parts put in (a
// part that is itself one of the templates' texts translated too); any other line is
// shown as it is.
QString TranslatedMessage(const std::string& message);

// A cell of the log list ("Oct 10, 2000 - Oct 12, 2000", "68 Bytes", "1.50 KB") with its
// month names and its unit word in the user's language.
QString TranslatedListCell(const std::string& cell);
