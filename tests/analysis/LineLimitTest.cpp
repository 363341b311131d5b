// The longest line a log may hold, at its exact edge, read line by line and in chunks: a
// line of MaxLineBytes bytes as written, CR bytes included, is read; one byte more stops
// the file with its message.

#include "analysis/LogReader.h"
#include "core/TextLineReader.h"
#include "support/CaseName.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

namespace {

struct TLimitCase {
    const char* Name;
    std::size_t Bytes; // the long line's bytes, its CR included, its LF not
    bool Cr;           // the line ends in CR LF
    bool Read;         // read, or refused as too long
};

const TLimitCase LimitCases[] = {
    {"ExactlyTheLimit", MaxLineBytes, false, true},
    {"OneByteMore", MaxLineBytes + 1, false, false},
    // The CR counts: MaxLineBytes bytes of text and a CR are too long.
    {"OneByteMoreWithItsCr", MaxLineBytes + 1, true, false},
};

void PrintTo(const TLimitCase& c, std::ostream* out) {
    *out << c.Name;
}

// A log line of `bytes` bytes (its CR included), its request padded out.
std::string LongLine(std::size_t bytes, bool cr) {
    const std::string head = "h - - [10/Oct/2000:13:55:36 -0700] \"GET /";
    const std::string tail = std::string(" HTTP/1.0\" 200 5") + (cr ? "\r" : "");
    std::string line = head;
    line.append(bytes - head.size() - tail.size(), 'a');
    line += tail;
    return line;
}

class LineLimitTest : public testing::TestWithParam<TLimitCase> {};

TEST_P(LineLimitTest, ReadLineByLineAndInChunks) {
    const TLimitCase& c = GetParam();
    TTempDir dir;
    std::string text = LongLine(c.Bytes, c.Cr);
    ASSERT_EQ(text.size(), c.Bytes);
    text += "\nh - - [11/Oct/2000:13:55:36 -0700] \"GET /b.html HTTP/1.0\" 200 7\n";
    const std::string path = dir.Write("long.log", text);
    text = {};

    // The long line opens the file and the chunks are 1 MB, so in chunks the line's bytes
    // before its LF fill whole chunks: the reading meets a rest of exactly the line.
    for (const unsigned threads : {1u, 2u}) {
        SCOPED_TRACE(threads == 1 ? "line by line" : "in chunks");
        TAnalysisStruct info;
        TReadOptions options;
        options.Threads = threads;
        options.ChunkBytes = std::size_t{1} << 20;
        const TFileAnalysis file = AnalyseLogFile(info, path, options);
        if (c.Read) {
            EXPECT_FALSE(file.Error) << *file.Error;
            EXPECT_EQ(file.CountedLines, 2u);
            EXPECT_EQ(info.TotalBytes, 5 + 7);
        } else {
            EXPECT_EQ(file.Error, LineTooLongText(path));
            EXPECT_EQ(file.CountedLines, 0u);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Lines, LineLimitTest, testing::ValuesIn(LimitCases), TCaseName());

} // namespace
