#pragma once
// A log's text cut into chunks that end at a line break, at points that depend on the text
// alone, each with the file's format where it begins.

#include "analysis/Tokenizer.h"
#include "analysis/TrafficTable.h"
#include "analysis/formats/LogFormats.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

class TLogSource;

// A chunk's bytes: left uninitialised as they grow, being read over at once; a large block
// (a chunk that holds a long line) is mapped apart, grows by being remapped, so that a long
// line is never in memory twice, and goes back to the system when freed.
using TBytes = TPlainArray<char>;

struct TChunk {
    TLogFormat Format; // the file's format where the chunk begins
    TBytes Text;
    bool Final = false;                   // the text ends here: the last line needs no line break
    std::optional<std::string> ReadError; // reading stopped after this chunk's text
    std::uint64_t Taken = 0;              // the bytes of the file taken up to this chunk's end
    std::uint64_t TextEnd = 0;            // the bytes of text up to this chunk's end
};

// Reads the text in blocks and cuts it into chunks that end at a line break. The bytes
// after the last line break of a block are carried into the next chunk; a carried rest
// that grows past MaxLineBytes is handed on whole, for the scan to refuse its line. A read
// error ends the text after the last whole line before it, and so does the end of a text that
// ends at a line break (TLogSource::EndsAtLineBreak). Each chunk is handed the file's
// format where it begins, from `format` where the source stands.
class TChunkSource {
  public:
    // `detect`: the format is not set and none is preferred yet (standard input, whose head
    // is not read before), so the first lines of the first chunk choose the one preferred.
    TChunkSource(TLogSource& source, std::size_t chunkBytes, const TLogFormat& format,
                 bool detect = false)
        : source_(source), chunkBytes_(chunkBytes), format_(format),
          detect_(detect && format.empty() && !format.FieldsNamed) {}

    // The next chunk; false when the text is done.
    bool Next(TChunk& chunk) {
        if (!NextText(chunk))
            return false;
        if (detect_) {
            format_.Preferred =
                PreferredFormatTag(std::string_view(chunk.Text.data(), chunk.Text.size()));
            detect_ = false;
        }
        FollowFormat(chunk);
        return true;
    }

  private:
    bool NextText(TChunk& chunk);

    // Follows the format over the chunk's lines, scanned as the workers scan them, while it
    // can still change: until an NCSA format is set, and under W3C for "#Fields:" lines. A
    // line too long or an end mark ends the file, and what comes after it does not count.
    void FollowFormat(TChunk& chunk);

    // Where the text after the last line break among the last `tail` bytes begins; where
    // those bytes begin when they hold none.
    static std::size_t AfterLastLineBreak(const TBytes& text, std::size_t tail);

    // Drops the unfinished line at the end of the chunk's text and gives how many bytes went;
    // the bytes up to 32 before it stay, for the scan to pass over (or end at a byte 26), as
    // a scan of the text read line by line does.
    static std::size_t DropUnfinishedLine(TChunk& chunk);

    // `dropped`: the bytes taken from the source after the chunk's text.
    bool End(TChunk& chunk, std::size_t dropped = 0);

    TLogSource& source_;
    std::size_t chunkBytes_;
    TBytes carry_;
    bool done_ = false;
    TLogFormat format_; // where the chunks read so far end
    bool detect_;
    std::string scratch_;
};
