/*
 * Packs numbers and texts into a compact string of bytes and reads them back, compresses data with
 * gzip, and loads whole files. TDataWriter and TDataReader mirror each other: the data holds
 * neither types nor names, so values must be read in the order, and with the methods, that match
 * their writing. The reader tests lengths against the bytes left and throws EDataError when they
 * do not fit. TFileData grows its buffer through ReadTo until the source ends or the caller's
 * limit is passed.
 */
#include "core/BinaryData.h"

#include "core/Errors.h"
#include "core/LogSource.h"

#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>

void TDataWriter::Unsigned(std::uint64_t value) {
    char bytes[10];
    std::size_t length = 0;
    // Seven bits go into a byte, the lowest first, and the top bit says that more follow: 300
    // becomes AC 02. Ten bytes are enough for 64 bits.
    while (value >= 0x80) {
        bytes[length++] = static_cast<char>((value & 0x7F) | 0x80);
        value >>= 7;
    }
    bytes[length++] = static_cast<char>(value);
    data_.append(bytes, length);
}

void TDataWriter::Signed(std::int64_t value) {
    // Folds the sign into the lowest bit, so that small negative numbers stay short too: 0, -1, 1,
    // -2 become 0, 1, 2, 3.
    Unsigned((static_cast<std::uint64_t>(value) << 1) ^ static_cast<std::uint64_t>(value >> 63));
}

void TDataWriter::Double(double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    // Shifting instead of copying the memory puts the lowest byte first whatever the byte order of
    // the machine.
    for (int byte = 0; byte < 8; ++byte)
        data_.push_back(static_cast<char>(bits >> (8 * byte)));
}

void TDataWriter::Text(std::string_view text) {
    Unsigned(text.size());
    data_.append(text);
}

std::uint64_t TDataReader::LongUnsigned() {
    std::uint64_t value = 0;
    for (unsigned shift = 0; shift < 64; shift += 7) {
        if (at_ == data_.size())
            throw EDataError("the data ends within a number");
        const auto byte = static_cast<unsigned char>(data_[at_++]);
        value |= std::uint64_t{byte & 0x7Fu} << shift;
        if ((byte & 0x80) == 0)
            return value;
    }
    throw EDataError("a number is longer than 64 bits");
}

std::int64_t TDataReader::Signed() {
    const std::uint64_t value = Unsigned();
    // The right-hand term is 0 for an even value and all ones for an odd one: 3 gives 1 with its
    // bits flipped, which is -2.
    return static_cast<std::int64_t>((value >> 1) ^ (~(value & 1) + 1));
}

double TDataReader::Double() {
    const std::string_view bytes = Raw(8);
    std::uint64_t bits = 0;
    for (int byte = 7; byte >= 0; --byte)
        bits = bits << 8 | static_cast<unsigned char>(bytes[static_cast<std::size_t>(byte)]);
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

std::string_view TDataReader::Text() {
    return Raw(Count());
}

std::string_view TDataReader::Raw(std::size_t bytes) {
    // Compared with what is left, since at_ + bytes could overflow for a huge length.
    if (bytes > data_.size() - at_)
        throw EDataError("the data ends within a record");
    const std::string_view raw = data_.substr(at_, bytes);
    at_ += bytes;
    return raw;
}

std::size_t TDataReader::Count(std::size_t leastBytes) {
    const std::uint64_t count = Unsigned();
    // With 100 bytes left and at least 8 per entry, a count above 12 is refused before a caller
    // makes room for it. The max keeps a 0 from becoming the divisor.
    if (count > (data_.size() - at_) / std::max<std::size_t>(leastBytes, 1))
        throw EDataError("a count is larger than the data that follows");
    return static_cast<std::size_t>(count);
}

std::uint64_t TDataReader::UpTo(std::uint64_t most) {
    const std::uint64_t value = Unsigned();
    if (value > most)
        throw EDataError("a value is out of its range");
    return value;
}

std::string GzipCompress(std::initializer_list<std::string_view> pieces) {
    isal_zstream stream{};
    isal_deflate_init(&stream);
    const auto levelBuffer = std::make_unique<std::uint8_t[]>(ISAL_DEF_LVL1_DEFAULT);
    stream.level = 1;
    stream.level_buf = levelBuffer.get();
    stream.level_buf_size = ISAL_DEF_LVL1_DEFAULT;
    stream.gzip_flag = IGZIP_GZIP;
    std::size_t total = 0;
    for (const std::string_view piece : pieces)
        total += piece.size();
    std::string out;
    out.reserve(total / 2 + (64 << 10));
    std::size_t given = 0;
    // avail_in has 32 bits, so a larger piece is handed over in steps of 1 GB.
    constexpr std::size_t Step = std::size_t{1} << 30;
    const auto deflate = [&](std::string_view input, bool last) {
        stream.next_in = reinterpret_cast<std::uint8_t*>(const_cast<char*>(input.data()));
        stream.avail_in = static_cast<std::uint32_t>(input.size());
        stream.end_of_stream = last ? 1 : 0;
        // Goes on while input is left and, for the last input, until the gzip trailer is out. Each
        // round adds room and then trims what was not filled.
        do {
            const std::size_t had = out.size();
            const std::size_t room = std::max<std::size_t>(input.size() / 2, 64 << 10);
            out.resize(had + room);
            stream.next_out = reinterpret_cast<std::uint8_t*>(out.data() + had);
            stream.avail_out = static_cast<std::uint32_t>(room);
            if (isal_deflate(&stream) != COMP_OK)
                throw std::runtime_error("the data could not be compressed");
            out.resize(had + room - stream.avail_out);
        } while (stream.avail_in != 0 || (last && stream.internal_state.state != ZSTATE_END));
    };
    for (const std::string_view piece : pieces)
        for (std::size_t at = 0; at < piece.size(); at += Step) {
            const std::string_view input = piece.substr(at, Step);
            given += input.size();
            // The end is told by the bytes given, not by the piece, so an empty piece at the end
            // does not leave the stream open.
            deflate(input, given == total);
        }
    // Without a byte of input the loop above never calls deflate, yet the header and trailer must
    // still be written.
    if (total == 0)
        deflate({}, true);
    return out;
}

TFileData::TFileData(const std::string& path)
    : path_(path), source_(std::make_unique<TLogSource>(path)) {}

TFileData::~TFileData() = default;

void TFileData::ReadTo(std::size_t bytes) {
    if (data_.capacity() < bytes)
        data_.reserve(bytes);
    while (!ended_ && data_.size() < bytes) {
        const std::size_t had = data_.size();
        const std::size_t step = std::min<std::size_t>(bytes - had, std::size_t{1} << 20);
        data_.resize(had + step);
        std::optional<std::string> error;
        const std::size_t n = source_->ReadFully(data_.data() + had, step, error);
        data_.resize(had + n);
        if (error)
            throw EInOutError(*error);
        // A short read marks the end. A text of exactly the size asked for leaves ended_ unset,
        // which is why ReadToEnd makes room for one byte more.
        ended_ = n < step;
    }
}

void TFileData::ReadToEnd(std::size_t most) {
    // Under a limit, room for `most` and a byte at once (which tells a text longer): the pages
    // not written to take no memory, and the text is never moved as it grows. Otherwise room
    // for the whole text when its size is known: a compressed file tells the size of its text
    // (of the last member, modulo 4 GB) in its last four bytes.
    std::size_t room = std::size_t{1} << 20;
    // The largest size_t stands for no limit; adding 1 to it would wrap to 0.
    if (most != std::numeric_limits<std::size_t>::max()) {
        room = most + 1;
    } else if (source_->Compressed()) {
        std::ifstream file(path_, std::ios::binary);
        unsigned char size[4] = {};
        if (file.seekg(-4, std::ios::end) && file.read(reinterpret_cast<char*>(size), 4))
            room = std::max(room, (std::size_t{size[3]} << 24 | std::size_t{size[2]} << 16 |
                                   std::size_t{size[1]} << 8 | size[0]) +
                                      1);
    } else {
        room = std::max(room, static_cast<std::size_t>(source_->DiskSize()) + 1);
    }
    room = std::max(room, data_.size() + 1);
    for (;;) {
        ReadTo(room);
        if (data_.size() > most)
            throw EDataPastBudget();
        if (ended_)
            return;
        // The room was a guess and fell short, as it can with several gzip members, so it is
        // doubled and the reading goes on.
        room = 2 * data_.size();
    }
}

std::string ReadFileData(const std::string& path, std::size_t most) {
    TFileData data(path);
    data.ReadToEnd(most);
    return data.Take();
}
