#pragma once
// The two ways a file is read into a run: line by line, and in chunks on the run's workers.
// Both give the same outcome; LogReader chooses between them.

#include "analysis/LogReader.h"

#include <cstdint>
#include <string>

class TLogSource;
struct TDetailTables;

// How the reading of a file ended.
struct TReadEnd {
    std::uint64_t Taken = 0; // the bytes of the file behind the lines of the outcome
    bool AnyLine = false;    // a line other than a blank one was read
    TTextPoint Point;        // where the reading ended in the text
    bool EndMark = false;    // at a byte 26
};

// Reads from `end.Point`, where the source stands; the tables are gathered apart and folded
// into `tables` at the end, as a chunk's are.
void ReadLineByLine(TAnalysisStruct& info, TLogSource& source, const std::string& path,
                    TDetailTables* tables, TFileAnalysis& result, TReadEnd& end);

// Reads from `end.Point`, where the source stands, in chunks counted by `threads` workers.
void ReadInChunks(TAnalysisStruct& info, TLogSource& source, const std::string& path,
                  const TReadOptions& options, unsigned threads, TFileAnalysis& result,
                  TReadEnd& end);
