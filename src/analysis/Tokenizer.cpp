#include "analysis/Tokenizer.h"

#include <array>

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

namespace {

// Characters that steer the splitting; every other character just joins its field.
constexpr auto SteeringCharacters = [] {
    std::array<bool, 256> table{};
    table[static_cast<unsigned char>(' ')] = true;
    table[static_cast<unsigned char>('"')] = true;
    table[static_cast<unsigned char>('[')] = true;
    table[static_cast<unsigned char>(']')] = true;
    return table;
}();

// The splitting walk; fields 0 to 6 are all the program uses, so it ends after field 6.
// Characters of fields past 30 would be dropped; the walk never gets that far.
void SplitFields(std::string_view line, std::string* const (&kept)[7], std::string_view* rest) {
    for (std::string* field : kept)
        if (field != nullptr)
            field->clear();
    constexpr int lastKept = 6;
    Grouping state = Grouping::Outside;
    int field = 0;
    std::size_t i = 0;
    const std::size_t size = line.size();
    for (;;) {
        // A run of ordinary characters goes into the field at once.
        std::size_t run = i;
        while (run < size && !SteeringCharacters[static_cast<unsigned char>(line[run])])
            ++run;
        std::string* target = kept[field];
        if (target != nullptr && run > i)
            target->append(line.data() + i, run - i);
        if (run == size)
            break;
        const char c = line[run];
        i = run + 1;
        state = NextGrouping(state, c);
        if (c == ' ') {
            if (state == Grouping::Outside && ++field > lastKept) {
                if (rest != nullptr)
                    *rest = line.substr(i);
                return;
            }
        } else if (c != '"' && target != nullptr) {
            target->push_back(c);
        }
    }
    if (rest != nullptr)
        *rest = {};
}

} // namespace

bool ParseLogLine(std::string_view line, std::string_view tag, TLogLineStruct& out) {
    if (tag.empty())
        return false;
    std::string* const kept[7] = {nullptr,      nullptr,     nullptr,   &out.LogTime,
                                  &out.Request, &out.Status, &out.Bytes};
    SplitFields(line, kept, nullptr);
    return true;
}

bool ParseLogLine(std::string_view line, std::string_view tag, TLogLineStruct& out,
                  TLineDetails& details) {
    if (tag.empty())
        return false;
    std::string* const kept[7] = {&details.Host, nullptr,     nullptr,   &out.LogTime,
                                  &out.Request,  &out.Status, &out.Bytes};
    SplitFields(line, kept, &details.Rest);
    return true;
}

bool ParseLogLine(std::string_view line, std::string_view tag) {
    return ParseLogLine(line, tag, LogLine);
}
