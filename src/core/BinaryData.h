#pragma once
// Compact binary records for the files the program writes to read back itself (partial
// results, the state of incremental runs): whole numbers as base-128 varints (signed ones
// zigzagged, so that small negative numbers stay short), texts with their length in front,
// and the whole compressed with gzip.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

// Data that ends before its records do, or holds a value that cannot be.
class EDataError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Data whose records would take more memory than its reader may give them.
class EDataPastBudget : public EDataError {
  public:
    EDataPastBudget() : EDataError("its records take more memory than the run may take") {}
};

class TLogSource;

class TDataWriter {
  public:
    void Unsigned(std::uint64_t value);
    void Signed(std::int64_t value);
    void Double(double value);
    void Text(std::string_view text);
    // Bytes as they are, their number known to the reader.
    void Raw(std::string_view bytes) { data_.append(bytes); }
    const std::string& Data() const { return data_; }
    // Room for `bytes` in all, so that records of a known size are written without growing.
    void Reserve(std::size_t bytes) { data_.reserve(bytes); }

  private:
    std::string data_;
};

// Reads what TDataWriter wrote; throws EDataError once the data runs out or a value cannot
// be, so that a damaged file never makes the reader take memory or time without end.
class TDataReader {
  public:
    explicit TDataReader(std::string_view data) : data_(data) {}
    std::uint64_t Unsigned() {
        // Most numbers are below 128: one byte, read here.
        if (at_ < data_.size() && static_cast<unsigned char>(data_[at_]) < 0x80)
            return static_cast<unsigned char>(data_[at_++]);
        return LongUnsigned();
    }
    std::int64_t Signed();
    double Double();
    std::string_view Text();
    std::string_view Raw(std::size_t bytes);
    // A number of records of at least `leastBytes` bytes each: one the data left cannot hold
    // is refused.
    std::size_t Count(std::size_t leastBytes = 1);
    // Unsigned, refused past `most`.
    std::uint64_t UpTo(std::uint64_t most);
    bool AtEnd() const { return at_ == data_.size(); }
    std::size_t Size() const { return data_.size(); }
    std::size_t Position() const { return at_; }

  private:
    std::uint64_t LongUnsigned();

    std::string_view data_;
    std::size_t at_ = 0;
};

// `pieces`, one after the other, as one gzip member.
std::string GzipCompress(std::initializer_list<std::string_view> pieces);
inline std::string GzipCompress(std::string_view data) {
    return GzipCompress({data});
}

// The bytes of the file at `path`, inflated when they are gzip (as TLogSource reads them), read
// in steps. Each step throws EInOutError when the file cannot be opened or read, or its
// compressed data is damaged or cut short.
class TFileData {
  public:
    explicit TFileData(const std::string& path);
    ~TFileData();
    TFileData(const TFileData&) = delete;
    TFileData& operator=(const TFileData&) = delete;

    // Reads on until `bytes` are read or the text ends, with room for `bytes` at once.
    void ReadTo(std::size_t bytes);
    // Reads on to the end of the text. Throws EDataPastBudget when it holds more than `most`
    // bytes: a byte more is read, no more.
    void ReadToEnd(std::size_t most);
    const std::string& Data() const { return data_; }
    std::string Take() { return std::move(data_); }
    bool Ended() const { return ended_; }

  private:
    std::string path_;
    std::unique_ptr<TLogSource> source_;
    std::string data_;
    bool ended_ = false;
};

// The whole of TFileData, of `most` bytes at most.
std::string ReadFileData(const std::string& path,
                         std::size_t most = std::numeric_limits<std::size_t>::max());
