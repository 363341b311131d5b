/*
 * Takes apart requests that the fast path in the header does not settle, working from both ends:
 * the protocol off the back, the method off the front, the remainder as target. The results are
 * views into the text passed in.
 */
#include "analysis/formats/Request.h"

namespace {

bool IsCapital(char c) {
    return c >= 'A' && c <= 'Z';
}

bool IsVersionCharacter(char c) {
    return (c >= '0' && c <= '9') || c == '.';
}

} // namespace

bool IsProtocol(std::string_view word) {
    const std::size_t slash = word.find('/');
    // The order keeps the read of word[slash + 1] inside the word.
    if (slash == 0 || slash == std::string_view::npos || slash + 1 == word.size() ||
        word[slash + 1] == '.')
        return false;
    for (std::size_t i = 0; i < slash; ++i)
        if (!IsCapital(word[i]))
            return false;
    for (std::size_t i = slash + 1; i < word.size(); ++i)
        if (!IsVersionCharacter(word[i]))
            return false;
    return true;
}

namespace {

std::string_view TrimBlanks(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return text.substr(text.size());
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

} // namespace

// "GET  /a b HTTP/1.0" has two blanks after the method: the protocol goes first, then "GET", and
// "/a b" is left as the target.
TRequest ReadOtherRequest(std::string_view request) {
    TRequest result;
    std::string_view rest = TrimBlanks(request);
    const std::size_t last = rest.rfind(' ');
    if (last != std::string_view::npos && IsProtocol(rest.substr(last + 1))) {
        result.Protocol = rest.substr(last + 1);
        rest = TrimBlanks(rest.substr(0, last));
    }
    const std::size_t blank = rest.find(' ');
    if (blank != std::string_view::npos) {
        result.Method = rest.substr(0, blank);
        rest = TrimBlanks(rest.substr(blank + 1));
    }
    result.Target = rest;
    return result;
}

std::string_view Unquoted(std::string_view field) {
    if (field.empty() || field.front() != '"')
        return field;
    field.remove_prefix(1);
    // A missing closing quote is accepted, and a lone quote gives an empty text.
    if (!field.empty() && field.back() == '"')
        field.remove_suffix(1);
    return field;
}
