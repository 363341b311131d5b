#include "analysis/Tokenizer.h"

#include "core/ByteScan.h"

#include <bit>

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

// The splitting walk; fields 0 to 6 are all the program uses, so it ends after field 6.
// Characters of fields past 30 would be dropped; the walk never gets that far. A field
// keeps every character but blanks and quotes, brackets included; a blank outside brackets
// and quotes ends it. The walk goes from steering character to steering character, 16
// bytes at a time, and copies the runs between the dropped ones whole.
void SplitFields(std::string_view line, std::string* const (&kept)[7], std::string_view* rest) {
    for (std::string* field : kept)
        if (field != nullptr)
            field->clear();
    constexpr int lastKept = 6;
    Grouping state = Grouping::Outside;
    int field = 0;
    std::string* target = kept[0];
    std::size_t runStart = 0;
    for (std::size_t block = 0; block < line.size(); block += ByteBlock) {
        for (std::uint32_t bits = ByteBits<' ', '"', '[', ']'>(line, block); bits != 0;
             bits &= bits - 1) {
            const std::size_t at = block + static_cast<std::size_t>(std::countr_zero(bits));
            const char c = line[at];
            state = NextGrouping(state, c);
            if (c != ' ' && c != '"')
                continue; // a bracket joins the run
            if (target != nullptr && at > runStart)
                target->append(line.data() + runStart, at - runStart);
            runStart = at + 1;
            if (c == ' ' && state == Grouping::Outside) {
                if (++field > lastKept) {
                    if (rest != nullptr)
                        *rest = line.substr(at + 1);
                    return;
                }
                target = kept[field];
            }
        }
    }
    if (target != nullptr && line.size() > runStart)
        target->append(line.data() + runStart, line.size() - runStart);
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
