// TLogSource and ReadLogHead on real files, compressed ones made by the gzip program: the
// text handed out, and where damage stops the reading, that the text before it is true.

#include "core/LogSource.h"
#include "core/Errors.h"
#include "core/TextLineReader.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// A real log, large enough that its compressed text takes several reads.
std::string TrueText() {
    static const std::string text = ReadWholeFile(RealLog("logparser-hackers-access.log"));
    return text;
}

std::string Flipped(std::string bytes, std::size_t at) {
    bytes[at] = static_cast<char>(~bytes[at]);
    return bytes;
}

struct TOutcome {
    std::string Text;
    std::string Error; // empty when the text was read to its end
    bool Compressed = false;
    std::uint64_t BytesTaken = 0;
    std::uint64_t DiskSize = 0;
    TFileIdentity Identity;
};

// The text of `path` as TLogSource hands it out in pieces of at most `piece` bytes, after
// skipping `skip` bytes of it.
TOutcome ReadAll(const std::string& path, std::size_t piece, std::size_t skip = 0) {
    TOutcome outcome;
    try {
        TLogSource source(path);
        outcome.Compressed = source.Compressed();
        EXPECT_EQ(source.Skip(skip), skip);
        std::string buffer(piece, '\0');
        while (const std::size_t n = source.Read(buffer.data(), buffer.size()))
            outcome.Text.append(buffer.data(), n);
        outcome.BytesTaken = source.BytesTaken();
        outcome.DiskSize = source.DiskSize();
        outcome.Identity = source.Identity();
    } catch (const EInOutError& error) {
        outcome.Error = error.what();
    }
    return outcome;
}

struct TSourceCase {
    const char* Name;
    std::string Bytes;
    std::string Text;  // the text, or the true text that was damaged
    const char* Error; // nullptr, or what the message says after the file's name
    // Whether the text handed out before the error is true. Damage in the middle changes
    // the text before the check value at the member's end shows it.
    bool TrueBeforeError = true;
};

TEST(LogSourceTest, TextOfPlainAndCompressedFiles) {
    const std::string text = TrueText();
    const std::string gz = Gzip(text);
    const std::size_t half = text.size() / 2;
    const std::string twoMembers =
        Gzip(text.substr(0, half), {"-1", "-n"}) + Gzip(text.substr(half), {"-9"});
    const char* const cutShort = "ends too soon; it was cut short.";
    const char* const trailing = "is damaged: other data follows the compressed text";
    const char* const checkValue =
        "is damaged: the text does not match its check value (CRC or length)";
    std::vector<TSourceCase> cases = {
        {"plain.log", text, text, nullptr},
        {"plain-named.gz", text, text, nullptr},
        {"access.log", gz, text, nullptr},
        {"two-members.gz", twoMembers, text, nullptr},
        {"empty-text.gz", Gzip(""), "", nullptr},
        {"zero-bytes.gz", "", "", nullptr},
        {"trailing-zeros.gz", gz + std::string(5000, '\0'), text, nullptr},
        {"trailing-garbage.gz", gz + "garbage", text, trailing},
        {"zeros-then-garbage.gz", gz + std::string(3, '\0') + "x", text, trailing},
        {"lone-magic-byte.gz", gz + "\x1f", text, cutShort},
        {"second-member-unknown-method.gz", gz + std::string("\x1f\x8b\x07\0\0\0\0\0\0\x03xyz", 13),
         text, "is damaged: a member uses an unknown compression method"},
        {"corrupt-middle.gz", Flipped(gz, gz.size() / 2), text, "is damaged: ", false},
        {"bad-crc.gz", Flipped(gz, gz.size() - 8), text, checkValue},
        {"bad-length.gz", Flipped(gz, gz.size() - 1), text, checkValue},
    };
    for (const std::size_t cut : {std::size_t{2}, std::size_t{10}, std::size_t{5000}, gz.size() / 2,
                                  gz.size() - 8, gz.size() - 1})
        cases.push_back({"cut-short.gz", gz.substr(0, cut), text, cutShort});
    cases.push_back(
        {"cut-in-second-member.gz", twoMembers.substr(0, twoMembers.size() - 100), text, cutShort});

    TTempDir dir;
    for (const TSourceCase& c : cases) {
        SCOPED_TRACE(std::string(c.Name) + " of " + std::to_string(c.Bytes.size()) + " bytes");
        const std::string path = dir.Write(c.Name, c.Bytes);
        const TOutcome outcome = ReadAll(path, std::size_t{1} << 20);
        // The same text, and the same error after it, whatever the size of the reads.
        const TOutcome inSmallPieces = ReadAll(path, 1000);
        EXPECT_TRUE(inSmallPieces.Text == outcome.Text) << inSmallPieces.Text.size();
        EXPECT_EQ(inSmallPieces.Error, outcome.Error);
        if (c.Error == nullptr) {
            EXPECT_EQ(outcome.Error, "");
            EXPECT_TRUE(outcome.Text == c.Text);
            EXPECT_EQ(outcome.Compressed, c.Bytes.size() >= 2 && c.Bytes[0] == '\x1f');
            EXPECT_EQ(outcome.BytesTaken, c.Bytes.size());
            EXPECT_EQ(outcome.DiskSize, c.Bytes.size());
        } else {
            const std::string expected = "The compressed file \"" + path + "\" " + c.Error;
            EXPECT_EQ(outcome.Error.substr(0, expected.size()), expected);
            if (c.TrueBeforeError) {
                EXPECT_TRUE(c.Text.starts_with(outcome.Text)) << outcome.Text.size();
            }
        }
    }
}

// A compressed log cut short gives its whole lines up to the cut, then the error.
TEST(LogSourceTest, LineReaderGivesWholeLinesBeforeTheCut) {
    const std::string text = TrueText();
    const std::string gz = Gzip(text);
    TTempDir dir;
    const std::string path = dir.Write("access.log.gz", gz.substr(0, gz.size() / 2));
    TTextLineReader reader(path, 4096);
    std::string lines;
    std::string error;
    try {
        for (std::string_view line; reader.NextLine(line);) {
            lines.append(line);
            lines.push_back('\n');
        }
    } catch (const EInOutError& e) {
        error = e.what();
    }
    EXPECT_EQ(error, "The compressed file \"" + path + "\" ends too soon; it was cut short.");
    EXPECT_GT(lines.size(), text.size() / 4);
    EXPECT_TRUE(text.starts_with(lines));
}

// Skipping leaves the rest of the text to read, plain or compressed, in one member or two;
// TextTaken counts the text skipped and handed out. A plain file's text may end at its last
// line break; compressed text is complete and read to its end.
TEST(LogSourceTest, SkipsTextAndEndsAtTheLastLineBreak) {
    const std::string text = TrueText() + "an unfinished line";
    const std::size_t lastLineEnd = text.rfind('\n') + 1;
    const std::pair<const char*, std::string> files[] = {
        {"plain.log", text},
        {"one.gz", Gzip(text)},
        {"two.gz", Gzip(text.substr(0, 100000)) + Gzip(text.substr(100000))}};
    TTempDir dir;
    for (const auto& [name, bytes] : files) {
        const std::string path = dir.Write(name, bytes);
        for (const bool toLastLineBreak : {false, true}) {
            const std::size_t size = toLastLineBreak && bytes == text ? lastLineEnd : text.size();
            for (const std::size_t skip :
                 {std::size_t{0}, std::size_t{1}, std::size_t{300000}, size - 1, size, size + 10}) {
                SCOPED_TRACE(std::string(name) + " skipping " + std::to_string(skip) +
                             (toLastLineBreak ? " to the last line break" : ""));
                TLogSource source(path);
                if (toLastLineBreak)
                    source.EndAtLastLineBreak();
                EXPECT_EQ(source.Skip(skip), std::min(skip, size));
                EXPECT_EQ(source.TextTaken(), std::min(skip, size));
                std::string rest(size, '\0');
                std::optional<std::string> error;
                rest.resize(source.ReadFully(rest.data(), rest.size() + 1, error));
                EXPECT_EQ(error, std::nullopt);
                EXPECT_TRUE(rest == text.substr(std::min(skip, size), size - std::min(skip, size)))
                    << rest.size();
                EXPECT_EQ(source.TextTaken(), size);
            }
        }
    }
}

// The last line break is looked for in the file as it was opened; what was read ahead past it
// is no text.
TEST(LogSourceTest, TheLastLineBreakIsTheOneBeforeTheSizeAtOpen) {
    TTempDir dir;
    const std::string path = dir.Write("growing.log", "a\nb\nc");
    TLogSource source(path);
    std::ofstream(path, std::ios::binary | std::ios::app) << "d\ne\n";
    source.EndAtLastLineBreak();
    std::string text(100, '\0');
    std::optional<std::string> error;
    text.resize(source.ReadFully(text.data(), text.size(), error));
    EXPECT_EQ(text, "a\nb\n");
    EXPECT_EQ(source.Skip(10), 0u);
}

TEST(LogSourceTest, IdentityIsTheFilesDeviceAndInode) {
    TTempDir dir;
    const std::string path = dir.Write("access.log", "x\n");
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    const TFileIdentity identity = TLogSource(path).Identity();
    EXPECT_EQ(identity.Device, static_cast<std::uint64_t>(status.st_dev));
    EXPECT_EQ(identity.Inode, static_cast<std::uint64_t>(status.st_ino));
}

TEST(LogSourceTest, WhatIsNoRegularFileIsRefusedWithoutWaiting) {
    TTempDir dir;
    const std::string missing = (dir.Path() / "missing.gz").string();
    const std::string folder = dir.Path().string();
    const std::string pipe = (dir.Path() / "pipe.gz").string();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0); // no writer ever opens it
    const std::pair<std::string, std::string> cases[] = {
        {missing, "File not found: \"" + missing + "\""},
        {folder, "Cannot open file \"" + folder + "\": Is a directory"},
        {pipe, "Cannot open file \"" + pipe + "\": not a regular file"},
    };
    for (const auto& [path, message] : cases) {
        EXPECT_EQ(ReadAll(path, 100).Error, message);
        EXPECT_EQ(ReadLogHead(path, 100), "") << path;
    }
}

TEST(LogSourceTest, HeadOfACompressedFile) {
    const std::string text = TrueText();
    const std::string gz = Gzip(text);
    TTempDir dir;
    const std::string whole = dir.Write("access.log.gz", gz);
    const std::string cut = dir.Write("cut.gz", gz.substr(0, gz.size() / 2));
    EXPECT_EQ(ReadLogHead(whole, 4096), text.substr(0, 4096));
    EXPECT_EQ(ReadLogHead(cut, 4096), text.substr(0, 4096));
    EXPECT_EQ(ReadLogHead(whole, text.size() + 1), text);
    const std::string cutHead = ReadLogHead(cut, text.size());
    EXPECT_GT(cutHead.size(), text.size() / 4);
    EXPECT_TRUE(text.starts_with(cutHead));
}

// The head of a pipe is not read: its bytes stay for the reader they were written for.
TEST(LogSourceTest, HeadOfAPipeIsNotRead) {
    TTempDir dir;
    const std::string pipe = (dir.Path() / "access.log").string();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    const int writer = ::open(pipe.c_str(), O_WRONLY);
    ASSERT_GE(reader, 0);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::write(writer, "line\n", 5), 5);
    EXPECT_EQ(ReadLogHead(pipe, 100), "");
    char buffer[16];
    EXPECT_EQ(::read(reader, buffer, sizeof buffer), 5);
    ::close(writer);
    ::close(reader);
}

// Standard input on a pipe, plain or compressed: its first bytes are read to tell which,
// then handed on; it stays open afterwards.
TEST(LogSourceTest, StandardInputThroughAPipe) {
    const std::string text = TrueText().substr(0, 50000); // fits in a pipe's buffer
    const std::string name(StandardInputName);
    for (const std::string& bytes : {text, Gzip(text)}) {
        SCOPED_TRACE(bytes.size());
        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        ASSERT_EQ(::write(ends[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        ::close(ends[1]);
        const int saved = ::dup(STDIN_FILENO);
        ::dup2(ends[0], STDIN_FILENO);
        ::close(ends[0]);
        EXPECT_EQ(ReadLogHead(name, 100), "");
        // Standard input is read and dropped up to the bytes skipped.
        const TOutcome outcome = ReadAll(name, 1 << 16, 1000);
        const bool stillOpen = ::fcntl(STDIN_FILENO, F_GETFD) != -1;
        ::dup2(saved, STDIN_FILENO);
        ::close(saved);
        EXPECT_EQ(outcome.Error, "");
        EXPECT_TRUE(outcome.Text == text.substr(1000));
        EXPECT_EQ(outcome.Compressed, bytes != text);
        EXPECT_EQ(outcome.BytesTaken, 0u);
        EXPECT_EQ(outcome.DiskSize, 0u);
        EXPECT_EQ(outcome.Identity.Device, 0u);
        EXPECT_EQ(outcome.Identity.Inode, 0u);
        EXPECT_TRUE(stillOpen);
    }
}

} // namespace
