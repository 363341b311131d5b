#pragma once
// The log formats the program reads, each a unit of its own (one file of this folder): its
// name, the tag that files, states and partial results keep of it, how its lines are told,
// and sample lines of it. Detection over a file's first lines, the probe and the state know
// the formats through this list; a line is split under its format by SplitLogLine
// (Tokenizer), which reads by the tag's shape.

#include "analysis/Tokenizer.h"
#include "analysis/formats/LineRecord.h"

#include <span>
#include <string>
#include <string_view>
#include <variant>

// A line of a format and the record it is read into (none for a "#" line).
struct TFormatSample {
    std::string_view Line;
    TLineRecord Record = {};
};

struct TFormatUnit {
    std::string_view Name; // "combined", as --log-format and the "LogFormat" setting take it
    std::string_view Tag;  // "NCSA_LONG": one of the tags of Tokenizer.h
    // Whether a line has the shape of this format. W3C lines are told by the "#Fields:" line
    // before them, not one by one: that unit reads the directive lines.
    bool (*Reads)(std::string_view line);
    std::span<const TFormatSample> Samples; // lines of the format, in a log's order
    // Fills the fields of a line's record that SplitLogLine does not give (identity, user,
    // port, forwarded-for); none where it gives them all.
    void (*Rest)(std::string_view line, const TLogFormat& format, TLineRecord& record) = nullptr;
};

// Every unit, in the order detection prefers when two read as many lines.
std::span<const TFormatUnit* const> FormatUnits();
// The unit of a name, case-blind; none for an unknown name.
const TFormatUnit* FormatUnitNamed(std::string_view name);
// The first unit of a tag; none for an unknown tag.
const TFormatUnit* FormatUnitOfTag(std::string_view tag);
// The unit of a format: the one the user named, else the first of its tag; none for a
// format string.
const TFormatUnit* FormatUnitOf(const TLogFormat& format);

// How many of a text's first lines detection weighs.
inline constexpr int DetectedLines = 10;
// The NCSA format that reads the most of the first DetectedLines lines of `head` ("#" lines
// and empty lines not counted among them); of two that read as many, the one that reads an
// earlier line, then the earlier unit (so that a first line read by as many as any other
// decides, as it alone did before); none
// when no format reads any, or a "#Fields:" line comes before the first of them (a W3C log,
// followed by its directives).
const TFormatUnit* FormatOfFirstLines(std::string_view head);
// The bytes of a file's text that detection looks at: DetectedLines lines of 4 KB.
inline constexpr std::size_t DetectionHeadBytes = std::size_t{DetectedLines} << 12;
// The tag of the format that reads the first lines of a text best (FormatOfFirstLines of its
// first DetectionHeadBytes); empty when none does.
std::string_view PreferredFormatTag(std::string_view text);

// The format a user names: "auto" (none: each file's own, as detection finds it), the name
// of a unit, or an Apache LogFormat or nginx log_format string (UserFormat.h); the text of
// why it cannot be compiled otherwise.
std::variant<TLogFormat, std::string> LogFormatNamed(std::string_view text);
inline constexpr std::string_view AutomaticFormat = "auto";

// The format of a tag that a state or partial result keeps: a unit's tag or a format string;
// none when it is neither.
TLogFormat LogFormatOfTag(std::string_view tag);

// Whether a line has the shape of the format; true for W3C lines, which have no shape of
// their own.
bool FormatReads(const TLogFormat& format, std::string_view line);
// Why a line that the format does not read was left out: "not in the format combined" (the
// name the user chose, when the format was named), "not in the log format '%h %l ...'" (a
// long format string cut after a blank).
std::string NotInFormatText(const TLogFormat& format);
// A format as messages name it: "the format combined", "the log format '%h %l ...'".
std::string FormatDescription(const TLogFormat& format);

// The units, one a file.
extern const TFormatUnit CommonFormat;
extern const TFormatUnit CombinedFormat;
extern const TFormatUnit VhostCommonFormat;
extern const TFormatUnit VhostCombinedFormat;
extern const TFormatUnit NginxMainFormat;
extern const TFormatUnit W3cExtendedFormat;
