// Hostile log files: each is refused when it is added, or counts nothing, or ends its
// analysis with a message while the figures counted before stay. The main window shows the
// admission message in its warning box, the progress window the analysis message in its.

#include "HostileSupport.h"

#include "analysis/LogReader.h"
#include "core/TextLineReader.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

const std::string Line =
    "127.0.0.1 - - [10/Oct/2000:13:55:36 -0700] \"GET /a.html HTTP/1.0\" 200 100\n";

// The run in hand: one good file counted before the hostile one.
struct TRun {
    TRun() : good(dir.Write("good.log", Line + Line)) {
        AnalyseLogFile(info, good, Options(1));
        before = info;
    }

    static TReadOptions Options(unsigned threads) {
        TReadOptions options;
        options.Threads = threads;
        options.ChunkBytes = 1 << 20;
        return options;
    }

    // Line by line, then in chunks on two threads: both end alike.
    TFileAnalysis Analyse(const std::string& path) {
        TAnalysisStruct copy = info;
        const TFileAnalysis lineByLine = AnalyseLogFile(info, path, Options(1));
        const TFileAnalysis chunked = AnalyseLogFile(copy, path, Options(2));
        EXPECT_EQ(chunked.Error, lineByLine.Error);
        EXPECT_EQ(chunked.CountedLines, lineByLine.CountedLines);
        EXPECT_EQ(copy.TotalHits, info.TotalHits);
        return lineByLine;
    }

    TTempDir dir;
    std::string good;
    TAnalysisStruct info;
    TAnalysisStruct before;
};

TEST(HostileLogTest, BinaryAndNulFilesAreRefusedOrCountNothing) {
    TRun run;
    std::mt19937 random(11);
    std::string binary(64 << 10, '\0');
    for (char& c : binary)
        c = static_cast<char>(random());
    const std::string noise = run.dir.Write("noise.bin", binary);
    const std::string nul = run.dir.Write("zeros.log", std::string(1 << 20, '\0'));
    EXPECT_EQ(AdmissionMessageOf(noise), "Unsupported file format : " + noise);
    EXPECT_EQ(AdmissionMessageOf(nul), "Unsupported file format : " + nul);
    // Bytes that happen to hold the probe's marker pass it; the analysis then finds no
    // log line in them, and says so. NUL bytes are blanks, no line at all.
    const std::string marked = run.dir.Write("marked.bin", "HTTP/" + binary);
    EXPECT_EQ(AdmissionMessageOf(marked), "");
    for (const std::string& path : {noise, nul, marked}) {
        const TFileAnalysis file = run.Analyse(path);
        if (path == nul)
            EXPECT_FALSE(file.Error) << *file.Error;
        else
            EXPECT_EQ(file.Error, NoKnownFormatText(path));
        EXPECT_EQ(file.CountedLines, 0u);
        EXPECT_EQ(run.info.TotalHits, run.before.TotalHits);
    }
}

// The line is never held whole: the reading stops once it is longer than any log line.
TEST(HostileLogTest, ALineOf300MegabytesEndsTheFileWithAMessage) {
    TRun run;
    const std::string path = (run.dir.Path() / "long.log").string();
    {
        std::ofstream out(path, std::ios::binary);
        out << Line << Line.substr(0, 60);
        const std::string block(1 << 20, 'x');
        for (int i = 0; i < 300; ++i)
            out << block;
        out << "\n" << Line;
        ASSERT_TRUE(out.good());
    }
    EXPECT_EQ(AdmissionMessageOf(path), "");
    const TFileAnalysis file = run.Analyse(path);
    EXPECT_EQ(file.Error, LineTooLongText(path));
    EXPECT_EQ(file.CountedLines, 1u);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    EXPECT_LT(usage.ru_maxrss, 300L << 10) << "kilobytes at most in memory";
}

TEST(HostileLogTest, AFileDeletedOrTruncatedAfterItWasListed) {
    TRun run;
    const std::string deleted = run.dir.Write("deleted.log", Line + Line);
    const std::string truncated = run.dir.Write("truncated.log", Line + Line + Line);
    const std::string emptied = run.dir.Write("emptied.log", Line);
    for (const std::string& path : {deleted, truncated, emptied})
        ASSERT_EQ(AdmissionMessageOf(path), "");

    std::filesystem::remove(deleted);
    TFileAnalysis file = run.Analyse(deleted);
    EXPECT_EQ(file.Error, "File not found: \"" + deleted + "\"");
    EXPECT_EQ(run.info.TotalHits, run.before.TotalHits);

    // Cut inside the second line: the first counts, the rest of the second has lost the
    // shape of the format.
    std::filesystem::resize_file(truncated, Line.size() + 30);
    file = run.Analyse(truncated);
    EXPECT_FALSE(file.Error);
    EXPECT_EQ(file.CountedLines, 1u);
    ASSERT_EQ(file.LeftOut.First.size(), 1u);
    EXPECT_EQ(file.LeftOut.First[0].Message, "not in the format common");

    std::filesystem::resize_file(emptied, 0);
    file = run.Analyse(emptied);
    EXPECT_FALSE(file.Error);
    EXPECT_EQ(file.CountedLines, 0u);
}

// A folder or a pipe never enters the list; one that takes a listed file's place is refused
// by the analysis at once: a pipe with no writer would otherwise hold it for ever.
TEST(HostileLogTest, ALogFileThatIsAFolderOrAPipe) {
    TRun run;
    const std::string folder = run.dir.Write("folder.log", Line);
    const std::string pipe = run.dir.Write("pipe.log", Line);
    for (const std::string& path : {folder, pipe})
        ASSERT_EQ(AdmissionMessageOf(path), "");
    std::filesystem::remove(folder);
    std::filesystem::create_directory(folder);
    std::filesystem::remove(pipe);
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_EQ(AdmissionMessageOf(folder), "Cannot open file \"" + folder + "\": Is a directory");
    EXPECT_EQ(AdmissionMessageOf(pipe), "Cannot open file \"" + pipe + "\": not a regular file");

    EXPECT_EQ(run.Analyse(folder).Error, "Cannot open file \"" + folder + "\": Is a directory");
    EXPECT_EQ(run.Analyse(pipe).Error, "Cannot open file \"" + pipe + "\": not a regular file");
    EXPECT_EQ(run.info.TotalHits, run.before.TotalHits);
}

} // namespace
