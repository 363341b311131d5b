/*
 * Tells which format a log is in: by a name the user gives, by a tag kept from before, or by
 * trying the units on a text's first lines. The lookups walk one fixed table of units, and its
 * order settles ties. A name or format string becomes a TLogFormat here; reading a line and naming
 * the format in a message then go back from it to the unit or to the compiled user format.
 */
#include "analysis/formats/LogFormats.h"

#include "analysis/formats/UserFormat.h"
#include "core/SameText.h"

#include <array>

namespace {

constexpr std::string_view FieldsDirective = "#Fields:";

// The order matters: FormatUnitOfTag finds the first unit of a tag, and detection gives a full tie
// to the earlier unit.
const std::array<const TFormatUnit*, 6> Units = {&CommonFormat,      &CombinedFormat,
                                                 &VhostCommonFormat, &VhostCombinedFormat,
                                                 &NginxMainFormat,   &W3cExtendedFormat};

// A format string as a message names it: whole when short, else its first fields up to a
// blank, then "...".
std::string ShortFormatText(std::string_view text) {
    constexpr std::size_t longest = 40;
    if (text.size() <= longest)
        return std::string(text);
    // The search starts at index 40, so the cut text has at most 40 characters. With a first blank
    // past that, or at index 0, it is cut at 40 flat, as nothing would be left otherwise.
    const std::size_t blank = text.rfind(' ', longest);
    return std::string(
               text.substr(0, blank == std::string_view::npos || blank == 0 ? longest : blank)) +
           " ...";
}

} // namespace

std::span<const TFormatUnit* const> FormatUnits() {
    return Units;
}

const TFormatUnit* FormatUnitNamed(std::string_view name) {
    for (const TFormatUnit* unit : Units)
        if (SameText(unit->Name, name))
            return unit;
    return nullptr;
}

const TFormatUnit* FormatUnitOfTag(std::string_view tag) {
    for (const TFormatUnit* unit : Units)
        if (unit->Tag == tag)
            return unit;
    return nullptr;
}

// A name goes before the tag, since units may share a tag and the tag alone would find the first
// of them.
const TFormatUnit* FormatUnitOf(const TLogFormat& format) {
    return format.Name.empty() ? FormatUnitOfTag(format.Tag) : FormatUnitNamed(format.Name);
}

const TFormatUnit* FormatOfFirstLines(std::string_view head) {
    struct TReading {
        int Lines = 0;
        int First = DetectedLines; // the first line it reads
    };
    std::array<TReading, Units.size()> read{};
    int lines = 0;
    while (!head.empty() && lines < DetectedLines) {
        const std::size_t end = head.find('\n');
        std::string_view line = head.substr(0, end);
        head.remove_prefix(end == std::string_view::npos ? head.size() : end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.starts_with(FieldsDirective) && lines == 0)
            return nullptr;
        if (line.empty() || line.front() == '#')
            continue;
        // Lines++ runs only when the unit reads the line, so First is set once, at the unit's
        // first hit.
        for (std::size_t unit = 0; unit < Units.size(); ++unit)
            if (Units[unit]->Reads(line) && read[unit].Lines++ == 0)
                read[unit].First = lines;
        ++lines;
    }
    // The most lines; of as many, the format of the earlier line, then the earlier unit.
    std::size_t best = 0;
    for (std::size_t unit = 1; unit < Units.size(); ++unit)
        if (read[unit].Lines > read[best].Lines ||
            (read[unit].Lines == read[best].Lines && read[unit].First < read[best].First))
            best = unit;
    return read[best].Lines > 0 ? Units[best] : nullptr;
}

std::string_view PreferredFormatTag(std::string_view text) {
    const TFormatUnit* unit = FormatOfFirstLines(text.substr(0, DetectionHeadBytes));
    return unit != nullptr ? unit->Tag : std::string_view();
}

std::variant<TLogFormat, std::string> LogFormatNamed(std::string_view text) {
    if (SameText(text, AutomaticFormat))
        return TLogFormat();
    if (const TFormatUnit* unit = FormatUnitNamed(text)) {
        // The name is kept beside the tag so that FormatUnitOf finds this very unit again.
        TLogFormat format(unit->Tag);
        format.Name = unit->Name;
        return format;
    }
    // Without a "%" or "$" the text can hold no field, so it is answered as an unknown name, with
    // the known ones listed.
    if (text.find_first_of("%$") == std::string_view::npos) {
        std::string names(AutomaticFormat);
        for (const TFormatUnit* unit : Units)
            names += ", " + std::string(unit->Name);
        return "'" + std::string(text) + "' is no format's name (" + names +
               ") nor a format string";
    }
    auto compiled = CompileUserFormat(text);
    if (auto* fault = std::get_if<std::string>(&compiled))
        return std::move(*fault);
    return TLogFormat(std::get<std::shared_ptr<const TUserFormat>>(std::move(compiled)));
}

TLogFormat LogFormatOfTag(std::string_view tag) {
    if (const TFormatUnit* unit = FormatUnitOfTag(tag))
        return TLogFormat(unit->Tag);
    // LogFormatNamed would take names and "auto" too; they are turned away first, so that past the
    // tags just a format string that compiles gets through.
    if (tag.empty() || FormatUnitNamed(tag) != nullptr || SameText(tag, AutomaticFormat))
        return {};
    const std::variant<TLogFormat, std::string> named = LogFormatNamed(tag);
    const TLogFormat* format = std::get_if<TLogFormat>(&named);
    return format != nullptr ? *format : TLogFormat();
}

bool FormatReads(const TLogFormat& format, std::string_view line) {
    if (format.Shape == TLogShape::User) {
        thread_local TSplitLine split;
        return SplitUserLine(line, *format.User, split);
    }
    const TFormatUnit* unit = FormatUnitOf(format);
    // W3C lines and formats without a unit are let through, as there is no shape to test them by.
    return format.Shape == TLogShape::W3c || unit == nullptr || unit->Reads(line);
}

std::string NotInFormatText(const TLogFormat& format) {
    return "not in " + FormatDescription(format);
}

std::string FormatDescription(const TLogFormat& format) {
    if (format.Shape == TLogShape::User)
        return "the log format '" + ShortFormatText(format.User->Text) + "'";
    const TFormatUnit* unit = FormatUnitOf(format);
    return unit != nullptr ? "the format " + std::string(unit->Name)
                           : std::string("the log format given");
}
