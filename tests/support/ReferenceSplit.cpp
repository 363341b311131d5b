/*
 * Walks the line once with a state that says whether a blank separates fields or belongs to one.
 * Fields gets the text without blanks and quotes, Written the text with them. Brackets and quotes
 * do not nest: a quote within brackets is plain text.
 */
#include "support/ReferenceSplit.h"

TReferenceSplit ReferenceSplit(std::string_view line) {
    TReferenceSplit split;
    enum class State { Outside, Brackets, Quotes } state = State::Outside;
    int field = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (state == State::Quotes) {
            // Only an unescaped quote ends a quoted text; a backslash takes the character
            // after it into the text, and both stay in the field.
            if (c == '\\') {
                // At the end of the line substr gives the lone backslash.
                split.Fields[field] += line.substr(i, 2);
                split.Written[field] += line.substr(i, 2);
                ++i;
                continue;
            }
            split.Written[field] += c;
            if (c == '"') {
                state = State::Outside;
            } else if (c != ' ') {
                split.Fields[field] += c;
            }
            continue;
        }
        if (c == '[')
            state = State::Brackets;
        else if (c == ']')
            state = State::Outside;
        else if (c == '"' && state != State::Brackets)
            state = state == State::Outside ? State::Quotes : State::Outside;
        if (c == ' ' && state == State::Outside) {
            // The seventh separating blank ends field 6. Two blanks in a row leave an empty field
            // between them.
            if (++field > 6) {
                split.Rest = line.substr(i + 1);
                return split;
            }
            continue;
        }
        split.Written[field] += c;
        if (c != ' ' && c != '"')
            split.Fields[field] += c;
    }
    return split;
}
