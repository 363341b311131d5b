#include "core/TextLineReader.h"

#include "core/Errors.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

std::string OpenErrorText(const std::string& path, int error) {
    if (error == ENOENT)
        return "File not found: \"" + path + "\"";
    return "Cannot open file \"" + path + "\": " + std::strerror(error);
}

TTextLineReader::TTextLineReader(const std::string& path, std::size_t blockSize)
    : path_(path), buffer_(std::max<std::size_t>(blockSize, 16)) {
    file_ = std::fopen(path.c_str(), "rb");
    if (file_ == nullptr)
        throw EInOutError(OpenErrorText(path, errno));
}

TTextLineReader::~TTextLineReader() {
    if (file_ != nullptr)
        std::fclose(file_);
}

// Moves the unread bytes to the front, grows the buffer when they fill it, and reads more.
bool TTextLineReader::Fill() {
    if (eof_)
        return false;
    if (begin_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    if (end_ == buffer_.size())
        buffer_.resize(buffer_.size() * 2);
    const std::size_t n = std::fread(buffer_.data() + end_, 1, buffer_.size() - end_, file_);
    if (n == 0) {
        if (std::ferror(file_))
            throw EInOutError("Read error on file \"" + path_ + "\": " + std::strerror(errno));
        eof_ = true;
        return false;
    }
    end_ += n;
    bytesRead_ += n;
    return true;
}

bool TTextLineReader::NextLine(std::string_view& line) {
    if (ended_)
        return false;
    for (;;) {
        while (begin_ < end_ && static_cast<unsigned char>(buffer_[begin_]) <= 32) {
            if (buffer_[begin_] == 26) {
                ended_ = true;
                return false;
            }
            ++begin_;
        }
        if (begin_ < end_)
            break;
        if (!Fill()) {
            ended_ = true;
            return false;
        }
    }
    std::size_t searched = begin_;
    const char* lf;
    while ((lf = static_cast<const char*>(
                std::memchr(buffer_.data() + searched, '\n', end_ - searched))) == nullptr) {
        searched = end_ - begin_; // the unread bytes move to the front in Fill
        if (!Fill()) {
            searched = end_;
            break;
        }
    }
    const std::size_t stop = lf != nullptr ? static_cast<std::size_t>(lf - buffer_.data()) : end_;
    std::string_view raw(buffer_.data() + begin_, stop - begin_);
    begin_ = lf != nullptr ? stop + 1 : stop;
    if (!raw.empty() && raw.back() == '\r')
        raw.remove_suffix(1);
    if (raw.find('\r') == std::string_view::npos) {
        line = raw;
        return true;
    }
    scratch_.clear();
    for (const char c : raw)
        if (c != '\r')
            scratch_.push_back(c);
    line = scratch_;
    return true;
}
