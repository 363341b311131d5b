#pragma once
// The one way the program reads text files (logs, project files, page templates): before
// each line every byte of value 32 or less is skipped, so blank lines and leading blanks
// never show; a byte 26 where a line would begin ends the file; a line runs to LF and its
// CR bytes are dropped; a line may be of any length.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

class TTextLineReader {
  public:
    // Throws EInOutError, naming the file, when it cannot be opened.
    explicit TTextLineReader(const std::string& path, std::size_t blockSize = 1 << 20);
    ~TTextLineReader();
    TTextLineReader(const TTextLineReader&) = delete;
    TTextLineReader& operator=(const TTextLineReader&) = delete;

    // The next line, valid until the next call; false at the end of the text.
    // Throws EInOutError on a read error.
    bool NextLine(std::string_view& line);

    // Bytes taken from the file so far.
    std::uint64_t BytesRead() const { return bytesRead_; }

  private:
    bool Fill();

    std::string path_;
    std::FILE* file_ = nullptr;
    std::vector<char> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool eof_ = false;
    bool ended_ = false;
    std::uint64_t bytesRead_ = 0;
    std::string scratch_;
};

// The message for a file that cannot be opened.
std::string OpenErrorText(const std::string& path, int error);
