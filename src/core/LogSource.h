#pragma once
// The bytes of a log as the program reads them: a regular file as it lies on disk, or its
// decompressed text when its content is gzip (known by its first bytes, whatever its name;
// every member of a file that holds several, as `cat a.gz b.gz` makes); or standard input,
// likewise. Memory stays bounded however large the text is. A source is used by one thread
// at a time: callers serialise their calls.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// The path that names standard input.
inline constexpr std::string_view StandardInputName = "-";

// A file's device and inode number (both 0 for standard input), and its birth time where
// its file system keeps one: an inode number freed and given to a new file comes with
// another birth time.
struct TFileIdentity {
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
    std::uint64_t Born = 0; // nanoseconds since 1970; 0 when not known
};

class TLogSource {
  public:
    // Opens the file at `path`, or standard input for StandardInputName. Throws EInOutError
    // with OpenErrorText when the file cannot be opened, and refuses whatever is not a
    // regular file (a folder, a pipe, a device) without waiting on it.
    explicit TLogSource(const std::string& path);
    ~TLogSource();
    TLogSource(const TLogSource&) = delete;
    TLogSource& operator=(const TLogSource&) = delete;

    // Fills up to `size` bytes of text at `to` and returns how many; 0 only at the end of
    // the text. Throws EInOutError naming the file on a read error (ReadErrorText) and, for
    // compressed text, on damaged data or a member that ends before its end; the text
    // handed out before stays good.
    std::size_t Read(char* to, std::size_t size);
    // Reads until `size` bytes or the end of the text, and gives how many. A read error
    // ends the reading: its message goes to `error`, and the bytes before it count.
    std::size_t ReadFully(char* to, std::size_t size, std::optional<std::string>& error);

    bool Compressed() const;
    // The bytes taken from the file so far (compressed bytes for compressed text), and its
    // size on disk; both 0 for standard input.
    std::uint64_t BytesTaken() const;
    std::uint64_t DiskSize() const;

    // The file's identity (all 0 for standard input).
    TFileIdentity Identity() const;
    // The bytes of text handed out so far, skipped ones included (decompressed bytes for
    // compressed text).
    std::uint64_t TextTaken() const;
    // Skips `bytes` of text from where the source stands: a plain file seeks, compressed
    // text is inflated and dropped, standard input is read and dropped. Returns the bytes
    // skipped, fewer only when the text ends first. Throws as Read does.
    std::uint64_t Skip(std::uint64_t bytes);
    // A plain file's text ends after its last line break as the file stands now (looked for
    // backwards from the size found at open): an unfinished last line, perhaps still being
    // written, is left for a later read. Compressed text and standard input are not touched
    // (a compressed file is complete).
    void EndAtLastLineBreak();
    // Whether EndAtLastLineBreak ended the text: its last line ends with a line break, and
    // the bytes after the last one read, when the file was cut or written over while it was
    // read, are no line; the readers leave them, for a later read to find whole.
    bool EndsAtLineBreak() const;

  private:
    struct TState;
    std::unique_ptr<TState> state_;
};

// At most `limit` bytes from the start of the text of the file at `path`, decompressed as
// TLogSource reads it; whatever fails leaves what was read before. Standard input and
// whatever is not a regular file give nothing, unread.
std::string ReadLogHead(const std::string& path, std::size_t limit);

// The head as ReadLogHead reads it, and why there is none to look at.
struct TLogHead {
    std::string Text;
    // The message when the file gives no text to look at: it is missing ("File not found"),
    // no regular file, cannot be opened (the system's reason, such as a permission denied),
    // or its first read fails (a read error, damage at the start of a compressed file).
    // Empty when the text was read, an empty file's included.
    std::string Refusal;
    bool Missing = false; // no file by that name
};
TLogHead LookAtLogHead(const std::string& path, std::size_t limit);
