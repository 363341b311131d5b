// Any bytes as a log's content through TLogSource, compressed or not: the text and the error
// that ends it do not depend on how much is asked for at a time, and the head is the start
// of that text.

#include "FuzzSupport.h"

#include "core/Errors.h"
#include "core/LogSource.h"

namespace {

struct TSourceText {
    std::string Text;
    std::string Error;
    bool operator==(const TSourceText&) const = default;
};

// The text handed out in pieces of at most `piece` bytes, and the error that ended it.
TSourceText ReadAll(const std::string& path, std::size_t piece) {
    TSourceText result;
    try {
        TLogSource source(path);
        std::string buffer(piece, '\0');
        while (const std::size_t n = source.Read(buffer.data(), buffer.size()))
            result.Text.append(buffer.data(), n);
        FuzzCheck(source.BytesTaken() == source.DiskSize(), "the whole file is taken");
    } catch (const EInOutError& error) {
        result.Error = error.what();
    }
    return result;
}

} // namespace

void FuzzSource(std::string_view input) {
    const std::string path = WriteFuzzFile("source.log", input);
    const TSourceText whole = ReadAll(path, 1 << 20);
    FuzzCheck(ReadAll(path, 7) == whole, "the same text whatever the piece size");
    FuzzCheck(ReadLogHead(path, 100) == whole.Text.substr(0, 100),
              "the head is the start of the text");
}
