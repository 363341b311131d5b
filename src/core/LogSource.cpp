#include "core/LogSource.h"

#include "core/Errors.h"
#include "core/TextLineReader.h"

#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

#if defined(F_SETPIPE_SZ)
constexpr int PipeBytes = 1 << 20;
#endif

// The input buffer of compressed text, and the first read into it. Each read takes twice
// as much as the one before, up to the buffer's size, so that a look at the head of a
// compressed file reads only a little of it.
constexpr std::size_t InputBytes = std::size_t{256} << 10;
constexpr std::size_t FirstReadBytes = std::size_t{4} << 10;

// Every call to inflate is given room for this much text: straight in the caller's memory
// when it asks for as much, otherwise in a buffer it is copied from. Where ISA-L stops at
// damage depends on the room it is given, so that a fixed room makes the text before an
// error the same whatever the size of the reads.
constexpr std::uint32_t InflateRoom = std::uint32_t{256} << 10;

constexpr unsigned char GzipFirstByte = 0x1f;
constexpr unsigned char GzipSecondByte = 0x8b;

// The blocks in which the last line break of a file is looked for, from its end.
constexpr std::size_t LineBreakSearchBytes = std::size_t{64} << 10;

// Why a file that is no regular file is not read: a folder, a pipe, a device.
std::string NotRegularText(const std::string& path, mode_t mode) {
    if (S_ISDIR(mode))
        return OpenErrorText(path, EISDIR);
    return "Cannot open file \"" + path + "\": not a regular file";
}

// Only a regular file is text to read. It is opened without waiting, since opening a pipe
// waits for a writer, for ever if none comes.
int OpenRegularFile(const std::string& path, struct stat& status) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw EInOutError(OpenErrorText(path, errno));
    if (::fstat(fd, &status) != 0) {
        const int error = errno;
        ::close(fd);
        throw EInOutError(OpenErrorText(path, error));
    }
    if (S_ISREG(status.st_mode))
        return fd;
    ::close(fd);
    throw EInOutError(NotRegularText(path, status.st_mode));
}

// The birth time of the open file `fd` in nanoseconds since 1970; 0 where its file system
// keeps none.
std::uint64_t BirthTime(int fd) {
    struct statx status {};
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_BTIME, &status) != 0 ||
        (status.stx_mask & STATX_BTIME) == 0)
        return 0;
    return static_cast<std::uint64_t>(status.stx_btime.tv_sec) * 1'000'000'000 +
           status.stx_btime.tv_nsec;
}

std::string DamagedText(const std::string& path, const char* reason) {
    return "The compressed file \"" + path + "\" is damaged: " + reason;
}

std::string CutShortText(const std::string& path) {
    return "The compressed file \"" + path + "\" ends too soon; it was cut short.";
}

const char* InflateErrorReason(int error) {
    switch (error) {
    case ISAL_INVALID_WRAPPER:
        return "a gzip header is not valid";
    case ISAL_UNSUPPORTED_METHOD:
        return "a member uses an unknown compression method";
    case ISAL_INCORRECT_CHECKSUM:
        return "the text does not match its check value (CRC or length)";
    case ISAL_INVALID_LOOKBACK:
        return "a back-reference points before the start of the text";
    default:
        return "the compressed data is not valid";
    }
}

} // namespace

struct TLogSource::TState {
    std::string Path;
    int Fd = -1;
    bool StandardInput = false;
    std::uint64_t DiskSize = 0;
    std::uint64_t BytesRead = 0; // from the file, those still in Input included
    bool Ended = false;          // the file has no more bytes
    // The bytes of the file that are text: all unless EndAtLastLineBreak ends it earlier.
    std::uint64_t Limit = UINT64_MAX;
    TFileIdentity Identity;
    std::uint64_t TextTaken = 0;

    std::unique_ptr<unsigned char[]> Input =
        std::make_unique_for_overwrite<unsigned char[]>(InputBytes);
    std::size_t Begin = 0; // the unused bytes of Input are [Begin, End)
    std::size_t End = 0;
    std::size_t NextRead = FirstReadBytes;

    // Only for compressed text.
    std::unique_ptr<inflate_state> Inflater;
    bool InMember = false; // the file may not end here
    // Text inflated for a small read and not yet handed out: [OutBegin, OutEnd) of Output.
    std::unique_ptr<unsigned char[]> Output;
    std::size_t OutBegin = 0;
    std::size_t OutEnd = 0;
    // Damage found by the call that inflated text before it; that text is handed out first.
    std::string Damage;

    TState() = default;
    TState(const TState&) = delete;
    TState& operator=(const TState&) = delete;
    ~TState() {
        if (Fd >= 0 && !StandardInput)
            ::close(Fd);
    }

    std::size_t ReadFile(void* to, std::size_t size) {
        size = static_cast<std::size_t>(std::min<std::uint64_t>(size, Limit - BytesRead));
        ssize_t n;
        do
            n = ::read(Fd, to, size);
        while (n < 0 && errno == EINTR);
        if (n < 0)
            throw EInOutError(ReadErrorText(Path, errno));
        if (n == 0)
            Ended = true;
        BytesRead += static_cast<std::uint64_t>(n);
        return static_cast<std::size_t>(n);
    }

    // Reads more bytes into Input after the unused ones; false at the end of the file.
    bool Refill() {
        if (Ended)
            return false;
        std::memmove(Input.get(), Input.get() + Begin, End - Begin);
        End -= Begin;
        Begin = 0;
        const std::size_t size = std::min(NextRead, InputBytes - End);
        NextRead = std::min(NextRead * 2, InputBytes);
        const std::size_t n = ReadFile(Input.get() + End, size);
        End += n;
        return n > 0;
    }

    std::size_t ReadPlain(char* to, std::size_t size) {
        if (Begin == End)
            return Ended ? 0 : ReadFile(to, size);
        const std::size_t n = std::min(size, End - Begin);
        std::memcpy(to, Input.get() + Begin, n);
        Begin += n;
        return n;
    }

    // Skips `bytes` of a plain file: those in Input first, then by seeking, up to the end
    // of the text as the file stands now.
    std::uint64_t SkipPlain(std::uint64_t bytes) {
        const std::size_t buffered =
            static_cast<std::size_t>(std::min<std::uint64_t>(bytes, End - Begin));
        Begin += buffered;
        if (buffered == bytes || Ended)
            return buffered;
        struct stat status {};
        if (::fstat(Fd, &status) != 0)
            throw EInOutError(ReadErrorText(Path, errno));
        const std::uint64_t size = std::min(static_cast<std::uint64_t>(status.st_size), Limit);
        const std::uint64_t seek =
            std::min(bytes - buffered, size > BytesRead ? size - BytesRead : 0);
        if (::lseek(Fd, static_cast<off_t>(BytesRead + seek), SEEK_SET) < 0)
            throw EInOutError(ReadErrorText(Path, errno));
        BytesRead += seek;
        return buffered + seek;
    }

    // Where the text after the last line break among the first DiskSize bytes of the file
    // begins; 0 when they hold none.
    std::uint64_t AfterLastLineBreak() const {
        const auto block = std::make_unique_for_overwrite<char[]>(LineBreakSearchBytes);
        for (std::uint64_t to = DiskSize; to > 0;) {
            const std::uint64_t from = to - std::min<std::uint64_t>(to, LineBreakSearchBytes);
            ssize_t n;
            do
                n = ::pread(Fd, block.get(), static_cast<std::size_t>(to - from),
                            static_cast<off_t>(from));
            while (n < 0 && errno == EINTR);
            if (n < 0)
                throw EInOutError(ReadErrorText(Path, errno));
            // A file that shrank since it was opened gives fewer bytes.
            if (const void* lf = ::memrchr(block.get(), '\n', static_cast<std::size_t>(n)))
                return from +
                       static_cast<std::uint64_t>(static_cast<const char*>(lf) - block.get()) + 1;
            to = from;
        }
        return 0;
    }

    std::size_t ReadText(char* to, std::size_t size) {
        return Inflater != nullptr ? ReadCompressed(to, size) : ReadPlain(to, size);
    }

    // After a member comes the end of the file, zero bytes up to it (as some copying tools
    // pad a file), or the next member; anything else is damage.
    bool StartMember() {
        if (Begin == End && !Refill())
            return false;
        if (Input[Begin] == 0) {
            for (;;) {
                const auto* data = Input.get();
                Begin = static_cast<std::size_t>(
                    std::find_if(data + Begin, data + End, [](unsigned char c) { return c != 0; }) -
                    data);
                if (Begin < End)
                    throw EInOutError(DamagedText(Path, "other data follows the compressed text"));
                if (!Refill())
                    return false;
            }
        }
        if (Input[Begin] != GzipFirstByte)
            throw EInOutError(DamagedText(Path, "other data follows the compressed text"));
        isal_inflate_reset(Inflater.get());
        Inflater->crc_flag = ISAL_GZIP;
        InMember = true;
        return true;
    }

    // Hands out text from Output, or inflates more straight into `to` when it has room.
    std::size_t ReadCompressed(char* to, std::size_t size) {
        if (OutBegin == OutEnd) {
            const bool straight = size >= InflateRoom;
            const std::size_t made =
                InflateMore(straight ? reinterpret_cast<unsigned char*>(to) : Output.get());
            if (straight || made == 0)
                return made;
            OutBegin = 0;
            OutEnd = made;
        }
        const std::size_t n = std::min(size, OutEnd - OutBegin);
        std::memcpy(to, Output.get() + OutBegin, n);
        OutBegin += n;
        return n;
    }

    // Inflates up to InflateRoom bytes of text at `to`; 0 only at the end of the text.
    std::size_t InflateMore(unsigned char* to) {
        if (!Damage.empty())
            throw EInOutError(Damage);
        inflate_state& inflate = *Inflater;
        for (;;) {
            if (!InMember && !StartMember())
                return 0;
            inflate.next_in = Input.get() + Begin;
            inflate.avail_in = static_cast<std::uint32_t>(End - Begin);
            inflate.next_out = to;
            inflate.avail_out = InflateRoom;
            const int result = isal_inflate(&inflate);
            Begin = End - inflate.avail_in;
            const std::uint32_t made = InflateRoom - inflate.avail_out;
            if (result != ISAL_DECOMP_OK) {
                Damage = DamagedText(Path, InflateErrorReason(result));
                if (made == 0)
                    throw EInOutError(Damage);
                return made;
            }
            if (inflate.block_state == ISAL_BLOCK_FINISH)
                InMember = false;
            if (made > 0)
                return made;
            // Nothing came out: the member wants more of the file.
            if (InMember && Begin == End && !Refill())
                throw EInOutError(CutShortText(Path));
        }
    }
};

TLogSource::TLogSource(const std::string& path) : state_(std::make_unique<TState>()) {
    TState& s = *state_;
    s.Path = path;
    if (path == StandardInputName) {
        s.Fd = STDIN_FILENO;
        s.StandardInput = true;
#if defined(F_SETPIPE_SZ)
        // A pipe of the system's default 64 KB wakes the reader for every 64 KB the writer
        // puts in: as large a pipe as an unprivileged process may ask for (1 MB by default)
        // lets the writer run ahead. Where it is refused, or the input is no pipe, nothing
        // changes.
        (void)fcntl(s.Fd, F_SETPIPE_SZ, PipeBytes);
#endif
    } else {
        struct stat status {};
        s.Fd = OpenRegularFile(path, status);
        s.DiskSize = static_cast<std::uint64_t>(status.st_size);
        s.Identity = {static_cast<std::uint64_t>(status.st_dev),
                      static_cast<std::uint64_t>(status.st_ino), BirthTime(s.Fd)};
    }
    while (s.End < 2 && s.Refill()) {
    }
    if (s.End >= 2 && s.Input[0] == GzipFirstByte && s.Input[1] == GzipSecondByte) {
        s.Inflater = std::make_unique<inflate_state>();
        isal_inflate_init(s.Inflater.get());
        s.Output = std::make_unique_for_overwrite<unsigned char[]>(InflateRoom);
    }
}

TLogSource::~TLogSource() = default;

std::size_t TLogSource::Read(char* to, std::size_t size) {
    if (size == 0)
        return 0;
    const std::size_t n = state_->ReadText(to, size);
    state_->TextTaken += n;
    return n;
}

std::size_t TLogSource::ReadFully(char* to, std::size_t size, std::optional<std::string>& error) {
    std::size_t filled = 0;
    try {
        while (filled < size) {
            const std::size_t n = Read(to + filled, size - filled);
            if (n == 0)
                break;
            filled += n;
        }
    } catch (const EInOutError& failure) {
        error = failure.what();
    }
    return filled;
}

bool TLogSource::Compressed() const {
    return state_->Inflater != nullptr;
}

std::uint64_t TLogSource::BytesTaken() const {
    const TState& s = *state_;
    return s.StandardInput ? 0 : s.BytesRead - (s.End - s.Begin);
}

std::uint64_t TLogSource::DiskSize() const {
    return state_->DiskSize;
}

TFileIdentity TLogSource::Identity() const {
    return state_->Identity;
}

std::uint64_t TLogSource::TextTaken() const {
    return state_->TextTaken;
}

std::uint64_t TLogSource::Skip(std::uint64_t bytes) {
    TState& s = *state_;
    std::uint64_t skipped = 0;
    if (!Compressed() && !s.StandardInput) {
        skipped = s.SkipPlain(bytes);
    } else {
        // Read, or inflated straight into the room, and dropped.
        const auto room = std::make_unique_for_overwrite<char[]>(InflateRoom);
        while (skipped < bytes) {
            const std::size_t n = s.ReadText(
                room.get(),
                static_cast<std::size_t>(std::min<std::uint64_t>(bytes - skipped, InflateRoom)));
            if (n == 0)
                break;
            skipped += n;
        }
    }
    s.TextTaken += skipped;
    return skipped;
}

void TLogSource::EndAtLastLineBreak() {
    TState& s = *state_;
    if (Compressed() || s.StandardInput)
        return;
    s.Limit = s.AfterLastLineBreak();
    // The bytes read ahead past the end of the text are no text.
    if (s.BytesRead > s.Limit) {
        s.End -= static_cast<std::size_t>(
            std::min<std::uint64_t>(s.BytesRead - s.Limit, s.End - s.Begin));
        s.BytesRead = s.Limit;
    }
}

bool TLogSource::EndsAtLineBreak() const {
    return state_->Limit != UINT64_MAX;
}

TLogHead LookAtLogHead(const std::string& path, std::size_t limit) {
    TLogHead head;
    if (path == StandardInputName)
        return head;
    // Looked at before it is opened: opening a device may do something of its own.
    struct stat file;
    if (::stat(path.c_str(), &file) != 0) {
        head.Missing = errno == ENOENT || errno == ENOTDIR;
        head.Refusal = OpenErrorText(path, head.Missing ? ENOENT : errno);
        return head;
    }
    if (!S_ISREG(file.st_mode)) {
        head.Refusal = NotRegularText(path, file.st_mode);
        return head;
    }
    try {
        TLogSource source(path);
        head.Text.resize(limit);
        std::optional<std::string> error;
        head.Text.resize(source.ReadFully(head.Text.data(), limit, error));
        if (head.Text.empty() && error)
            head.Refusal = *error;
    } catch (const EInOutError& error) {
        head.Text.clear();
        head.Refusal = error.what();
    }
    return head;
}

std::string ReadLogHead(const std::string& path, std::size_t limit) {
    return LookAtLogHead(path, limit).Text;
}
