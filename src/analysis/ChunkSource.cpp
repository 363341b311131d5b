#include "analysis/ChunkSource.h"

#include "core/LogSource.h"
#include "core/TextLineReader.h"

#include <algorithm>
#include <cstring>
#include <string_view>

bool TChunkSource::NextText(TChunk& chunk) {
    if (done_)
        return false;
    chunk.Text.clear();
    chunk.Text.Append(carry_.data(), carry_.size());
    carry_.clear();
    chunk.Final = false;
    chunk.ReadError.reset();
    for (;;) {
        const std::size_t had = chunk.Text.size();
        chunk.Text.Resize(had + chunkBytes_);
        const std::size_t n =
            source_.ReadFully(chunk.Text.data() + had, chunkBytes_, chunk.ReadError);
        chunk.Text.Resize(had + n);
        // The unfinished line before a read error is not a line of the text, nor is one at
        // the end of a text that ends at a line break (its file cut while it was read).
        if (chunk.ReadError || (n == 0 && source_.EndsAtLineBreak()))
            return End(chunk, DropUnfinishedLine(chunk));
        if (n == 0)
            return End(chunk);
        const std::size_t cut = AfterLastLineBreak(chunk.Text, n);
        if (cut != chunk.Text.size() - n) {
            carry_.clear();
            carry_.Append(chunk.Text.data() + cut, chunk.Text.size() - cut);
            chunk.Text.Truncate(cut);
            chunk.Taken = source_.BytesTaken();
            chunk.TextEnd = source_.TextTaken() - carry_.size();
            return true;
        }
        // No line break in this block: the whole chunk is one unfinished line. The
        // bytes before its first byte above 32 would be skipped, so they need not be
        // kept; once the rest is longer than any line may be, hand it on whole, for
        // the scan to refuse.
        const auto start = std::find_if(chunk.Text.begin(), chunk.Text.end(), [](char c) {
            return static_cast<unsigned char>(c) > 32 || c == 26;
        });
        chunk.Text.EraseFront(static_cast<std::size_t>(start - chunk.Text.begin()));
        if (chunk.Text.size() > MaxLineBytes + 1)
            return End(chunk);
    }
}

void TChunkSource::FollowFormat(TChunk& chunk) {
    chunk.Format = format_;
    const auto settled = [&] { return format_.Settled(); };
    const std::string_view text(chunk.Text.data(), chunk.Text.size());
    std::string_view line;
    std::size_t pos = 0;
    std::uint64_t lineBreaks = 0;
    while (!settled() && ScanTextLine(text, pos, chunk.Final, line, scratch_, true, lineBreaks) ==
                             TLineScan::Line)
        FollowLogFormat(line, format_);
}

std::size_t TChunkSource::AfterLastLineBreak(const TBytes& text, std::size_t tail) {
    const std::size_t from = text.size() - tail;
#if defined(__GLIBC__)
    // A line of many megabytes is looked through at the speed of memory.
    const void* lineBreak = memrchr(text.data() + from, '\n', tail);
    return lineBreak == nullptr
               ? from
               : static_cast<std::size_t>(static_cast<const char*>(lineBreak) - text.data()) + 1;
#else
    const std::size_t at = std::string_view(text.data() + from, tail).rfind('\n');
    return at == std::string_view::npos ? from : from + at + 1;
#endif
}

std::size_t TChunkSource::DropUnfinishedLine(TChunk& chunk) {
    const std::size_t whole = chunk.Text.size();
    const auto lineStart =
        std::find_if(chunk.Text.begin() + AfterLastLineBreak(chunk.Text, whole), chunk.Text.end(),
                     [](char c) { return static_cast<unsigned char>(c) > 32; });
    chunk.Text.Truncate(static_cast<std::size_t>(lineStart - chunk.Text.begin()));
    return whole - chunk.Text.size();
}

bool TChunkSource::End(TChunk& chunk, std::size_t dropped) {
    chunk.Final = true;
    chunk.Taken = source_.BytesTaken();
    chunk.TextEnd = source_.TextTaken() - dropped;
    done_ = true;
    return true;
}
