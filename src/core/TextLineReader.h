#pragma once
// The one way the program reads text files (logs, project files, page templates): before
// each line every byte of value 32 or less is skipped, so blank lines and leading blanks
// never show; a byte 26 where a line would begin ends the file; a line runs to LF and its
// CR bytes are dropped. An unfinished last line is a line, unless the source's text ends at
// a line break (TLogSource::EndsAtLineBreak).

#include "core/LogSource.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// No real text line comes near this; a longer one is refused rather than held in memory.
// The length counts the bytes of the line as written, CR bytes included.
inline constexpr std::size_t MaxLineBytes = std::size_t{64} << 20;

enum class TLineScan {
    Line,      // `line` holds the next line
    EndMark,   // a byte 26 where a line would begin: the text ends here
    Exhausted, // no whole line left; `pos` is where the unfinished rest begins
    TooLong,   // the line at `pos` is longer than MaxLineBytes
};

// Scans the next line of `text` from `pos`. With `final`, the text ends with `text`, so an
// unfinished last line is a line. `line` may point into `text` or into `scratch`.
// `withCr`: false when `text` holds no CR at all, which spares the look for one.
// `lineBreaks` counts the LF bytes the scan passes over: a line it gives is line number
// lineBreaks + 1 of the text, and `pos` is left on the LF that ends it.
TLineScan ScanTextLine(std::string_view text, std::size_t& pos, bool final, std::string_view& line,
                       std::string& scratch, bool withCr, std::uint64_t& lineBreaks);

// Whether `text` holds a CR.
bool HoldsCr(std::string_view text);

class TTextLineReader {
  public:
    // Reads the text through TLogSource: standard input for StandardInputName, compressed
    // text decompressed. Throws EInOutError, naming the file, when it cannot be opened or is
    // no regular file (a folder, a pipe, a device).
    explicit TTextLineReader(const std::string& path, std::size_t blockSize = 1 << 20);
    // Reads the text of a source opened already, which must outlive the reader; `path`
    // names it in messages.
    TTextLineReader(TLogSource& source, const std::string& path, std::size_t blockSize = 1 << 20);
    TTextLineReader(const TTextLineReader&) = delete;
    TTextLineReader& operator=(const TTextLineReader&) = delete;

    // The next line, valid until the next call; false at the end of the text.
    // Throws EInOutError on a read error, on damaged compressed text (the lines before it
    // were good) or on a line longer than MaxLineBytes.
    bool NextLine(std::string_view& line);
    // The number of the line NextLine gave last, counted from 1 by LF bytes.
    std::uint64_t LineNumber() const { return lineBreaks_ + 1; }
    // The LF bytes passed so far: all of those before TextOffset.
    std::uint64_t LineBreaks() const { return lineBreaks_; }
    // Where the reading stands in the text, as the source counts it (TextTaken): after the
    // lines given, and at the end mark, the line that stopped the reading or the unfinished
    // line left.
    std::uint64_t TextOffset() const { return source_.TextTaken() - (end_ - begin_); }
    // Whether the text ended at a byte 26.
    bool EndMarked() const { return endMarked_; }

  private:
    bool Fill();

    std::string path_;
    std::unique_ptr<TLogSource> owned_; // the source when the reader opened it
    TLogSource& source_;
    std::vector<char> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool eof_ = false;
    bool ended_ = false;
    bool endMarked_ = false;
    std::string scratch_;
    bool withCr_ = true; // the buffer may hold a CR
    std::uint64_t lineBreaks_ = 0;
};

// The messages for a file that cannot be opened or read, and for a line that is too long.
std::string OpenErrorText(const std::string& path, int error);
std::string ReadErrorText(const std::string& path, int error);
std::string LineTooLongText(const std::string& path);
