#include "core/TextLineReader.h"

#include "core/ByteScan.h"
#include "core/Errors.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>

std::string OpenErrorText(const std::string& path, int error) {
    if (error == ENOENT)
        return "File not found: \"" + path + "\"";
    return "Cannot open file \"" + path + "\": " + std::strerror(error);
}

std::string ReadErrorText(const std::string& path, int error) {
    return "Read error on file \"" + path + "\": " + std::strerror(error);
}

std::string LineTooLongText(const std::string& path) {
    return "The file \"" + path + "\" holds a line longer than " +
           std::to_string(MaxLineBytes >> 20) + " MB; it is not a log file that can be read.";
}

namespace {

// The first LF or CR of `text` from `from`; the text's size when there is none.
std::size_t FindLineBreak(std::string_view text, std::size_t from) {
    for (std::size_t block = from; block < text.size(); block += ByteBlock)
        if (const std::uint32_t bits = ByteBits<'\n', '\r'>(text, block))
            return block + static_cast<std::size_t>(std::countr_zero(bits));
    return text.size();
}

// The first LF of `text` from `from`; the text's size when there is none.
std::size_t FindLf(std::string_view text, std::size_t from) {
    const void* lf = std::memchr(text.data() + from, '\n', text.size() - from);
    return lf != nullptr ? static_cast<std::size_t>(static_cast<const char*>(lf) - text.data())
                         : text.size();
}

} // namespace

bool HoldsCr(std::string_view text) {
    return text.find('\r') != std::string_view::npos;
}

TLineScan ScanTextLine(std::string_view text, std::size_t& pos, bool final, std::string_view& line,
                       std::string& scratch, bool withCr, std::uint64_t& lineBreaks) {
    // The LF that ended the line before, on its own: the loop is for blank lines and blanks.
    if (pos < text.size() && text[pos] == '\n') {
        ++lineBreaks;
        ++pos;
    }
    while (pos < text.size() && static_cast<unsigned char>(text[pos]) <= 32) {
        if (text[pos] == 26)
            return TLineScan::EndMark;
        lineBreaks += text[pos] == '\n';
        ++pos;
    }
    if (pos == text.size())
        return TLineScan::Exhausted;
    // Without a CR in the text, the line ends at the next LF; otherwise one pass finds the
    // end of a line without CR, and a line with one takes a second.
    std::size_t stop = withCr ? FindLineBreak(text, pos) : FindLf(text, pos);
    const bool lineHasCr = stop < text.size() && text[stop] == '\r';
    if (lineHasCr)
        stop = FindLf(text, stop);
    const bool ended = stop < text.size();
    if (stop - pos > MaxLineBytes)
        return TLineScan::TooLong;
    if (!ended && !final)
        return TLineScan::Exhausted;
    std::string_view raw = text.substr(pos, stop - pos);
    pos = stop;
    if (lineHasCr && raw.back() == '\r')
        raw.remove_suffix(1);
    if (!lineHasCr || raw.find('\r') == std::string_view::npos) {
        line = raw;
        return TLineScan::Line;
    }
    scratch.clear();
    for (const char c : raw)
        if (c != '\r')
            scratch.push_back(c);
    line = scratch;
    return TLineScan::Line;
}

TTextLineReader::TTextLineReader(const std::string& path, std::size_t blockSize)
    : path_(path), owned_(std::make_unique<TLogSource>(path)), source_(*owned_),
      buffer_(std::max<std::size_t>(blockSize, 16)) {}

TTextLineReader::TTextLineReader(TLogSource& source, const std::string& path, std::size_t blockSize)
    : path_(path), source_(source), buffer_(std::max<std::size_t>(blockSize, 16)) {}

// Moves the unread bytes to the front, grows the buffer when they fill it, and reads more.
bool TTextLineReader::Fill() {
    if (eof_)
        return false;
    if (begin_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    // A full buffer holds one unfinished line; past MaxLineBytes the scan refuses it.
    if (end_ == buffer_.size())
        buffer_.resize(std::min(buffer_.size() * 2, MaxLineBytes + 2));
    const std::size_t n = source_.Read(buffer_.data() + end_, buffer_.size() - end_);
    if (n == 0) {
        eof_ = true;
        return false;
    }
    end_ += n;
    withCr_ = HoldsCr(std::string_view(buffer_.data(), end_));
    return true;
}

bool TTextLineReader::NextLine(std::string_view& line) {
    // A text that ends at a line break has no unfinished last line to give.
    const bool lastLineBroken = source_.EndsAtLineBreak();
    while (!ended_) {
        const std::string_view text(buffer_.data(), end_);
        switch (ScanTextLine(text, begin_, eof_ && !lastLineBroken, line, scratch_, withCr_,
                             lineBreaks_)) {
        case TLineScan::Line:
            return true;
        case TLineScan::EndMark:
            ended_ = true;
            endMarked_ = true;
            break;
        case TLineScan::TooLong:
            throw EInOutError(LineTooLongText(path_));
        case TLineScan::Exhausted:
            if (!Fill() && (begin_ == end_ || lastLineBroken))
                ended_ = true;
            break;
        }
    }
    return false;
}
