#pragma once
// Reads one log file into the results of a run, without any window.

#include "analysis/Tokenizer.h"
#include "core/Unit_Util.h"
#include "core/Utf8.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct TDetailTables;

// A line left out of the results because its time or bytes could not be read.
struct TLeftOutLine {
    std::uint64_t Number = 0; // counted from 1 by line breaks, in the file's (decompressed) text
    std::string Message;      // why, as the conversion says it
    std::string Text;         // the line, cut to LeftOutTextBytes
};

inline constexpr std::size_t ListedLeftOutLines = 10;
inline constexpr std::size_t LeftOutTextBytes = 200;

// The lines of a file left out: how many, and the first ListedLeftOutLines of them.
struct TLeftOutLines {
    std::uint64_t Count = 0;
    std::vector<TLeftOutLine> First;

    // One more line left out; `message()` says why, asked only for the lines listed.
    template <typename TMessage>
    void Add(std::uint64_t number, TMessage&& message, std::string_view line) {
        ++Count;
        if (First.size() < ListedLeftOutLines)
            First.push_back({number, message(), std::string(Utf8Prefix(line, LeftOutTextBytes))});
    }
    // Adds the lines of `later`, which come after these; their numbers count from
    // `lineOffset`.
    void Take(const TLeftOutLines& later, std::uint64_t lineOffset);
};

// A point in a file's text: the bytes before it, the line breaks (LF) among them, and the
// file's format in force there.
struct TTextPoint {
    std::uint64_t Offset = 0;
    std::uint64_t LineBreaks = 0;
    TLogFormat Format;
};

struct TFileAnalysis {
    std::uint64_t CountedLines = 0;
    TLeftOutLines LeftOut;
    std::string LogFormat; // "" or a tag of Tokenizer.h: "NCSA_SHORT", "W3C_EXTENDED", ...
    // The text the user sees when the file stopped early, or when none of its lines was in
    // a known format (NoKnownFormatText); the counts made before stay, and the summary
    // covers them.
    std::optional<std::string> Error;
    // With TReadOptions::Resume: where the reading ended, after the last line counted or at
    // what stopped the file. Reading from there later goes on exactly where this one
    // stopped. Not set when the reading never stood at the point resumed: the file could not
    // be opened, or its text ended or failed before it.
    std::optional<TTextPoint> Reached;
    // The file stopped for good: an error of the file (Error set, other than the
    // no-known-format text) or a byte 26 end mark; nothing after that point counts, as in
    // one reading of the whole file.
    bool Stopped = false;
    // With Resume: the text ended before Resume->Offset (the file shrank or is another
    // file); nothing was read or counted.
    bool ShortOfResume = false;
};

// "No line of <path> is in a known log format; nothing of it was counted."
std::string NoKnownFormatText(const std::string& path);

// "<N> lines of <path> could not be read and were left out. The first, line <L>:
// <message>"; empty when no line was left out.
std::string LeftOutMessage(const std::string& path, const TFileAnalysis& analysis);

// Told the bytes of the file taken into the results so far, and the file's size.
using TReadProgress = std::function<void(std::uint64_t done, std::uint64_t total)>;

struct TReadOptions {
    TDetailTables* Tables = nullptr; // also gather the detail tables, when given
    TReadProgress Progress;
    // 0: WorkerCount(0, 0) (core/Workers.h); 1: on the calling thread alone. The outcome is
    // the same at any count.
    unsigned Threads = 0;
    std::size_t ChunkBytes = std::size_t{256} << 10;
    // Goes on from a point an earlier reading of the file reached: its text up to
    // Resume->Offset is skipped, Resume->Format is the file's format where the reading
    // starts, lines are numbered from Resume->LineBreaks + 1, and a plain file is read only
    // up to its last line break (TLogSource::EndAtLastLineBreak), its unfinished last line
    // left for a later reading.
    std::optional<TTextPoint> Resume = std::nullopt;
    // The format every file is read in, from its first line on; none: each file's own, as
    // detection over its first lines finds it.
    TLogFormat Format = {};
};

// Adds the lines of one file to `info`, then recomputes the summary, also when the file
// stops early. A line whose time or
// bytes cannot be converted is left out and the reading goes on; a file that cannot be
// opened or read, or a line too long, stops the file there. A count that would pass the
// 64-bit range throws ECountOverflow: the run cannot go on.
// A large file is read in chunks on several threads; the outcome is the same, figure for
// figure and message for message, as reading it line by line.
TFileAnalysis AnalyseLogFile(TAnalysisStruct& info, const std::string& path,
                             const TReadOptions& options);
TFileAnalysis AnalyseLogFile(TAnalysisStruct& info, const std::string& path,
                             TDetailTables* tables = nullptr);

// Works out the summary of the figures, and the visit figures from the tables when given (and
// their entry and exit pages).
void SummariseRun(TAnalysisStruct& info, TDetailTables* tables);
