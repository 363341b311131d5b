#include "analysis/Tokenizer.h"

namespace {

enum class Grouping { Outside, Brackets, Quotes };

inline Grouping NextGrouping(Grouping state, char c) {
    if (c == '[')
        return Grouping::Brackets;
    if (c == ']')
        return Grouping::Outside;
    if (c == '"') {
        if (state == Grouping::Outside)
            return Grouping::Quotes;
        if (state == Grouping::Quotes)
            return Grouping::Outside;
    }
    return state;
}

} // namespace

std::string_view DetectLogFormat(std::string_view line) {
    if (line.empty())
        return {};
    Grouping state = Grouping::Outside;
    int separators = 0;
    const std::size_t last = line.size() - 1;
    for (std::size_t i = 0; i < last; ++i) {
        const char c = line[i];
        state = NextGrouping(state, c);
        // Past 8 the count can no longer give a tag.
        if (c == ' ' && state == Grouping::Outside && ++separators > 8)
            return {};
    }
    if (separators == 6)
        return NcsaShortTag;
    if (separators == 8)
        return NcsaLongTag;
    return {};
}

bool ParseLogLine(std::string_view line, std::string_view tag, TLogLineStruct& out) {
    if (tag.empty())
        return false;
    out.LogTime.clear();
    out.Request.clear();
    out.Status.clear();
    out.Bytes.clear();
    // Field number -> member; only fields 3 to 6 are kept, so the walk ends after field 6.
    std::string* const kept[] = {nullptr,      nullptr,     nullptr,   &out.LogTime,
                                 &out.Request, &out.Status, &out.Bytes};
    constexpr int lastKept = 6;
    Grouping state = Grouping::Outside;
    int field = 0;
    for (const char c : line) {
        state = NextGrouping(state, c);
        if (c == ' ') {
            if (state == Grouping::Outside && ++field > lastKept)
                break;
            continue;
        }
        if (c == '"')
            continue;
        if (std::string* target = kept[field])
            target->push_back(c);
    }
    return true;
}

bool ParseLogLine(std::string_view line, std::string_view tag) {
    return ParseLogLine(line, tag, LogLine);
}
