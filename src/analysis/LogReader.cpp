#include "analysis/LogReader.h"

#include "analysis/DetailTables.h"
#include "analysis/Statistics.h"
#include "analysis/Tokenizer.h"
#include "core/Counts.h"
#include "core/Errors.h"
#include "core/LogSource.h"
#include "core/TextLineReader.h"
#include "core/Utf8.h"
#include "core/Workers.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

void TLeftOutLines::Add(std::uint64_t number, std::string_view message, std::string_view line) {
    ++Count;
    if (First.size() < ListedLeftOutLines)
        First.push_back(
            {number, std::string(message), std::string(Utf8Prefix(line, LeftOutTextBytes))});
}

void TLeftOutLines::Take(const TLeftOutLines& later, std::uint64_t lineOffset) {
    Count += later.Count;
    for (const TLeftOutLine& line : later.First) {
        if (First.size() == ListedLeftOutLines)
            break;
        First.push_back(line);
        First.back().Number += lineOffset;
    }
}

std::string NoKnownFormatText(const std::string& path) {
    return "No line of " + path + " is in a known log format; nothing of it was counted.";
}

std::string LeftOutMessage(const std::string& path, const TFileAnalysis& analysis) {
    if (analysis.LeftOut.Count == 0)
        return {};
    const TLeftOutLine& first = analysis.LeftOut.First.front();
    return std::to_string(analysis.LeftOut.Count) + " lines of " + path +
           " could not be read and were left out. The first, line " + std::to_string(first.Number) +
           ": " + first.Message;
}

namespace {

// Counts one line of a file, with or without the detail tables (gathered over these lines
// alone, the hits of their visits held back in `heldBack`); a line whose time or bytes cannot
// be read goes to the left-out lines instead.
class TLineCounter {
  public:
    TLineCounter(TAnalysisStruct& info, TDetailTables* tables, TLeftOutLines& leftOut,
                 TVisitHits& heldBack)
        : info_(info), leftOut_(leftOut) {
        if (tables != nullptr)
            collector_.emplace(*tables, &heldBack);
    }

    // The tables are whole, the families of their agents in them.
    void Finish() {
        if (collector_) {
            collector_->Flush();
            AddAgentFamilies(collector_->Tables());
        }
    }

    // `number`: the line's number in the text counted.
    void Count(std::string_view line, const TLogFormat& format, std::uint64_t number) {
        if (!SplitLogLine(line, format, split_))
            return;
        try {
            if (collector_)
                collector_->CountLine(info_, split_);
            else
                CountLogLine(info_, split_.Fields);
        } catch (const EConvertError& error) {
            leftOut_.Add(number, error.what(), line);
        }
    }

  private:
    TAnalysisStruct& info_;
    TLeftOutLines& leftOut_;
    std::optional<TDetailCollector> collector_;
    TSplitLine split_;
};

// How the reading of a file ended.
struct TReadEnd {
    std::uint64_t Taken = 0; // the bytes of the file behind the lines of the outcome
    bool AnyLine = false;    // a line other than a blank one was read
    TTextPoint Point;        // where the reading ended in the text
    bool EndMark = false;    // at a byte 26
};

// The fold of tables gathered over some lines alone into the run's, after every line
// gathered there before, in parts that touch tables of their own, so that they may run side
// by side: the visits, then groups of the traffic tables (by their place in TrafficTables()),
// the last with the days and hours.
constexpr std::size_t FoldParts = 5;
constexpr std::array<std::size_t, TrafficTableCount> FoldPartOfTable = {4, 2, 2, 2, 2, 2, 1,
                                                                        3, 4, 4, 4, 4, 4};

void FoldPart(std::size_t part, TDetailTables& run, const TDetailTables& gathered, TVisitHits& hits,
              std::int64_t visitGap) {
    if (part == 0) {
        hits.MoveTo(run.Visits, visitGap);
        return;
    }
    const auto mine = run.TrafficTables();
    const auto theirs = gathered.TrafficTables();
    for (std::size_t table = 0; table < mine.size(); ++table)
        if (FoldPartOfTable[table] == part)
            mine[table]->Merge(*theirs[table]);
    if (part == FoldParts - 1)
        run.MergeDaysAndHours(gathered);
}

// The whole fold, its parts in their order.
void FoldGathered(TDetailTables& run, const TDetailTables& gathered, TVisitHits& hits,
                  std::int64_t visitGap) {
    for (std::size_t part = 0; part < FoldParts; ++part)
        FoldPart(part, run, gathered, hits, visitGap);
}

// Reads from `end.Point`, where the source stands; the tables are gathered apart and folded
// into `tables` at the end, as a chunk's are.
void ReadLineByLine(TAnalysisStruct& info, TLogSource& source, const std::string& path,
                    TDetailTables* tables, TFileAnalysis& result, TReadEnd& end) {
    TTextLineReader reader(source, path);
    TDetailTables gathered;
    TVisitHits hits;
    TLineCounter counter(info, tables != nullptr ? &gathered : nullptr, result.LeftOut, hits);
    const auto fold = [&] {
        counter.Finish();
        if (tables != nullptr)
            FoldGathered(*tables, gathered, hits, VisitGapSeconds(info.SessionMinutes));
    };
    const std::uint64_t lineBreaksBefore = end.Point.LineBreaks;
    TLogFormat format = end.Point.Format;
    const auto reached = [&] {
        end.Point = {reader.TextOffset(), lineBreaksBefore + reader.LineBreaks(), format};
        end.EndMark = reader.EndMarked();
    };
    std::string_view line;
    try {
        while (reader.NextLine(line)) {
            end.AnyLine = true;
            const bool counted = FollowLogFormat(line, format);
            if (result.LogFormat.empty())
                result.LogFormat = format.Tag;
            if (counted)
                counter.Count(line, format, lineBreaksBefore + reader.LineNumber());
        }
    } catch (const std::runtime_error&) {
        reached();
        fold();
        throw;
    }
    reached();
    fold();
    end.Taken = source.BytesTaken();
}

// ---------------------------------------------------------------------------------------
// Reading in chunks. The file is cut into chunks at line boundaries, at points that depend on
// its text alone; each chunk is counted on its own, into figures and detail tables of its own
// (exact: a chunk is small), and the chunks' results are merged in file order, their tables
// folded into the run's in that order, so that the outcome depends on the file alone and not
// on the number of workers or their timing: the same, figure for figure and message for
// message, within the memory budget as reading line by line. Each chunk is handed the file's
// format where it begins: the one reader of the chunks follows it over their lines as long
// as it can still change, that is until an NCSA format is set (most often by the first line),
// and under W3C over its "#Fields:" lines. When the file stops, the chunks after the one it
// stops in are neither merged nor folded.

struct TAccumulator {
    TAnalysisStruct Info;
    TLeftOutLines LeftOut; // numbered from the chunk's first line
};

// A chunk's bytes: left uninitialised as they grow, being read over at once; a large block
// (a chunk that holds a long line) is mapped apart, grows by being remapped, so that a long
// line is never in memory twice, and goes back to the system when freed.
using TBytes = TPlainArray<char>;

struct TChunk {
    TLogFormat Format; // the file's format where the chunk begins
    TBytes Text;
    bool Final = false;                   // the text ends here: the last line needs no line break
    std::optional<std::string> ReadError; // reading stopped after this chunk's text
    std::uint64_t Taken = 0;              // the bytes of the file taken up to this chunk's end
    std::uint64_t TextEnd = 0;            // the bytes of text up to this chunk's end
};

struct TChunkResult {
    // `blank`: the run's choices, without figures.
    void Reset(const TAnalysisStruct& blank) {
        Counted.Info = blank;
        Counted.LeftOut = {};
        Tables.Clear();
        Hits.Clear();
        Format = {};
        FileError.reset();
        EndMark = false;
        LineBreaks = 0;
        Scanned = 0;
        AnyLine = false;
    }

    TAccumulator Counted;
    TDetailTables Tables; // the chunk's lines alone, with no budget: a chunk is small
    TVisitHits Hits;      // the hits of visits, in the order of the lines
    // For each table of Tables.TrafficTables(), its keys' bytes kept apart from the slots;
    // the same for the hosts of the visits.
    std::array<std::size_t, TrafficTableCount> KeyBytes{};
    std::size_t HostBytes = 0;
    std::int64_t EarliestHit = 0; // the time of the earliest hit of Hits
    TLogFormat Format;            // the file's format where the chunk ends
    // An error of the file rather than of a line (a line too long, a read error): it stops
    // the file where it stands.
    std::optional<std::string> FileError;
    bool EndMark = false;         // a byte 26 where a line would begin: nothing after it counts
    std::uint64_t LineBreaks = 0; // the LF bytes of the chunk, up to where its scan ended
    std::size_t Scanned = 0;      // the bytes of the chunk scanned: all, unless the file stopped
    bool AnyLine = false;         // a line other than a blank one
};

// Counts a chunk, from the file's format where it begins, into `Counted`, and into `Tables`
// and `Hits` when `withTables`.
void CountChunk(const TChunk& chunk, const std::string& path, bool withTables,
                TChunkResult& result) {
    const std::string_view text(chunk.Text.data(), chunk.Text.size());
    TLineCounter counter(result.Counted.Info, withTables ? &result.Tables : nullptr,
                         result.Counted.LeftOut, result.Hits);
    TLogFormat& format = result.Format;
    format = chunk.Format;
    std::string scratch;
    std::string_view line;
    std::size_t pos = 0;
    const bool withCr = HoldsCr(text);
    for (;;) {
        const TLineScan scan =
            ScanTextLine(text, pos, chunk.Final, line, scratch, withCr, result.LineBreaks);
        if (scan == TLineScan::EndMark) {
            result.EndMark = true;
            break;
        }
        if (scan == TLineScan::TooLong) {
            result.FileError = LineTooLongText(path);
            break;
        }
        if (scan == TLineScan::Exhausted) {
            if (chunk.ReadError)
                result.FileError = chunk.ReadError;
            break;
        }
        result.AnyLine = true;
        if (FollowLogFormat(line, format))
            counter.Count(line, format, result.LineBreaks + 1);
    }
    counter.Finish();
    result.Scanned = pos;
    if (withTables) {
        const auto tables = std::as_const(result.Tables).TrafficTables();
        for (std::size_t table = 0; table < tables.size(); ++table) {
            result.KeyBytes[table] = 0;
            tables[table]->ForEach([&](std::string_view key, const TTraffic&) {
                result.KeyBytes[table] += TTrafficTable::OutOfSlotBytes(key);
            });
        }
        result.HostBytes = 0;
        result.Tables.Hosts.ForEach([&](std::string_view host, const TTraffic&) {
            result.HostBytes += TKeyTable<THostVisits>::OutOfSlotBytes(host);
        });
        result.EarliestHit = result.Hits.Earliest();
    }
}

// Merges one chunk after all earlier ones, whose line breaks numbered `lineOffset`; false
// when the file stops in it. The hits of visits stay in the chunk, to be added in file order.
bool MergeChunk(TAnalysisStruct& info, TFileAnalysis& result, const TChunkResult& chunk,
                std::uint64_t lineOffset) {
    if (result.LogFormat.empty())
        result.LogFormat = chunk.Format.Tag;
    MergeResults(info, chunk.Counted.Info);
    result.LeftOut.Take(chunk.Counted.LeftOut, lineOffset);
    if (chunk.FileError) {
        result.Error = chunk.FileError;
        return false;
    }
    return !chunk.EndMark;
}

// Reads the text in blocks and cuts it into chunks that end at a line break. The bytes
// after the last line break of a block are carried into the next chunk; a carried rest
// that grows past MaxLineBytes is handed on whole, for the scan to refuse its line. A read
// error ends the text after the last whole line before it. Each chunk is handed the file's
// format where it begins, from `format` where the source stands.
class TChunkSource {
  public:
    TChunkSource(TLogSource& source, std::size_t chunkBytes, const TLogFormat& format)
        : source_(source), chunkBytes_(chunkBytes), format_(format) {}

    // The next chunk; false when the text is done.
    bool Next(TChunk& chunk) {
        if (!NextText(chunk))
            return false;
        FollowFormat(chunk);
        return true;
    }

  private:
    bool NextText(TChunk& chunk) {
        if (done_)
            return false;
        chunk.Text.clear();
        chunk.Text.Append(carry_.data(), carry_.size());
        carry_.clear();
        chunk.Final = false;
        chunk.ReadError.reset();
        for (;;) {
            const std::size_t had = chunk.Text.size();
            chunk.Text.Resize(had + chunkBytes_);
            const std::size_t n =
                source_.ReadFully(chunk.Text.data() + had, chunkBytes_, chunk.ReadError);
            chunk.Text.Resize(had + n);
            if (chunk.ReadError) {
                // The unfinished line before the error is not a line of the text; the bytes
                // up to 32 before it are kept, for the scan to pass over (or end at a byte
                // 26), as a scan of the text read line by line does.
                const std::size_t whole = chunk.Text.size();
                const auto lineStart = std::find_if(
                    chunk.Text.begin() + AfterLastLineBreak(chunk.Text, whole), chunk.Text.end(),
                    [](char c) { return static_cast<unsigned char>(c) > 32; });
                chunk.Text.Truncate(static_cast<std::size_t>(lineStart - chunk.Text.begin()));
                return End(chunk, whole - chunk.Text.size());
            }
            if (n == 0)
                return End(chunk);
            const std::size_t cut = AfterLastLineBreak(chunk.Text, n);
            if (cut != chunk.Text.size() - n) {
                carry_.clear();
                carry_.Append(chunk.Text.data() + cut, chunk.Text.size() - cut);
                chunk.Text.Truncate(cut);
                chunk.Taken = source_.BytesTaken();
                chunk.TextEnd = source_.TextTaken() - carry_.size();
                return true;
            }
            // No line break in this block: the whole chunk is one unfinished line. The
            // bytes before its first byte above 32 would be skipped, so they need not be
            // kept; once the rest is longer than any line may be, hand it on whole, for
            // the scan to refuse.
            const auto start = std::find_if(chunk.Text.begin(), chunk.Text.end(), [](char c) {
                return static_cast<unsigned char>(c) > 32 || c == 26;
            });
            chunk.Text.EraseFront(static_cast<std::size_t>(start - chunk.Text.begin()));
            if (chunk.Text.size() > MaxLineBytes + 1)
                return End(chunk);
        }
    }

    // Follows the format over the chunk's lines, scanned as the workers scan them, while it
    // can still change: until an NCSA format is set, and under W3C for "#Fields:" lines. A
    // line too long or an end mark ends the file, and what comes after it does not count.
    void FollowFormat(TChunk& chunk) {
        chunk.Format = format_;
        const auto settled = [&] {
            return format_.Shape == TLogShape::Ncsa || format_.Shape == TLogShape::VirtualHost;
        };
        const std::string_view text(chunk.Text.data(), chunk.Text.size());
        std::string_view line;
        std::size_t pos = 0;
        std::uint64_t lineBreaks = 0;
        while (!settled() && ScanTextLine(text, pos, chunk.Final, line, scratch_, true,
                                          lineBreaks) == TLineScan::Line)
            FollowLogFormat(line, format_);
    }

    // Where the text after the last line break among the last `tail` bytes begins; where
    // those bytes begin when they hold none.
    static std::size_t AfterLastLineBreak(const TBytes& text, std::size_t tail) {
        const std::size_t from = text.size() - tail;
        for (std::size_t at = text.size(); at > from; --at)
            if (text[at - 1] == '\n')
                return at;
        return from;
    }

    // `dropped`: the bytes taken from the source after the chunk's text.
    bool End(TChunk& chunk, std::size_t dropped = 0) {
        chunk.Final = true;
        chunk.Taken = source_.BytesTaken();
        chunk.TextEnd = source_.TextTaken() - dropped;
        done_ = true;
        return true;
    }

    TLogSource& source_;
    std::size_t chunkBytes_;
    TBytes carry_;
    bool done_ = false;
    TLogFormat format_; // where the chunks read so far end
    std::string scratch_;
};

// What the chunks whose folds may run side by side add to the run's tables at most. While the
// budget has room for it, none of the folds is refused room, and what they give does not
// depend on the order in which they take it; past that, a chunk is folded once every fold
// before it is done, its parts in their order, so that the budget is spent the same way every
// time. The bound counts from the tables as they stood when no fold ran.
class TFoldBound {
  public:
    // Called while no fold runs.
    void Restart(const TDetailTables& run) {
        const auto tables = run.TrafficTables();
        for (std::size_t table = 0; table < tables.size(); ++table)
            states_[table] = tables[table]->GrowthState();
        visits_ = run.Visits.GrowthState();
        used_ = run.Budget() != nullptr ? run.Budget()->Used() : 0;
        entries_ = {};
        keyBytes_ = {};
        hits_ = hosts_ = hostBytes_ = 0;
        earliest_ = std::numeric_limits<std::int64_t>::max();
    }

    // Whether `chunk` may be folded side by side with the others taken since Restart; if so,
    // it is counted with them.
    bool Take(const TDetailTables& run, const TChunkResult& chunk) {
        const TMemoryBudget* budget = run.Budget();
        if (budget == nullptr)
            return true;
        const std::optional<std::size_t> visits = TVisitTable::GrowthBound(
            visits_, hits_ + chunk.Hits.size(), hosts_ + chunk.Tables.Hosts.size(),
            hostBytes_ + chunk.HostBytes, std::min(earliest_, chunk.EarliestHit));
        if (!visits)
            return false;
        std::size_t growth = *visits;
        const auto theirs = chunk.Tables.TrafficTables();
        for (std::size_t table = 0; table < states_.size(); ++table)
            growth +=
                TTrafficTable::GrowthBound(states_[table], entries_[table] + theirs[table]->size(),
                                           keyBytes_[table] + chunk.KeyBytes[table]);
        if (used_ + growth > budget->Limit())
            return false;
        for (std::size_t table = 0; table < states_.size(); ++table) {
            entries_[table] += theirs[table]->size();
            keyBytes_[table] += chunk.KeyBytes[table];
        }
        hits_ += chunk.Hits.size();
        hosts_ += chunk.Tables.Hosts.size();
        hostBytes_ += chunk.HostBytes;
        earliest_ = std::min(earliest_, chunk.EarliestHit);
        return true;
    }

  private:
    std::array<TTrafficTable::TGrowthState, TrafficTableCount> states_{};
    TVisitTable::TGrowthState visits_;
    std::size_t used_ = 0;
    std::array<std::size_t, TrafficTableCount> entries_{};
    std::array<std::size_t, TrafficTableCount> keyBytes_{};
    std::size_t hits_ = 0;
    std::size_t hosts_ = 0;
    std::size_t hostBytes_ = 0;
    std::int64_t earliest_ = std::numeric_limits<std::int64_t>::max();
};

// The chunks read and not yet folded, and the bytes of their text, whatever the number of
// workers: the memory of a reading does not grow with them, and no more workers start than
// chunks may be held. A chunk may be as long as its longest line; while the chunks held have
// more than their share of bytes, nothing more is read, so that a file of long lines holds
// one of them at a time.
constexpr std::size_t ChunksHeld = 16;

// The C library's allocator keeps what each thread frees in an arena of the thread's, and
// raises the size from which it maps blocks apart each time such a block is freed: both make
// a reading's memory grow with its workers. Set once, before workers first start.
void BoundAllocatorRetention() {
#if defined(__GLIBC__)
    static std::once_flag once;
    std::call_once(once, [] {
        mallopt(M_MMAP_THRESHOLD, 1 << 20);
        mallopt(M_ARENA_MAX, 4);
    });
#endif
}

// Each worker reads the next chunk itself, in turn with the others, so that the chunk is
// still in its core's cache when it counts it; the worker that finishes the first chunk
// not yet merged merges its figures, and every finished one after it, in file order; then
// the workers fold the merged chunks' tables and visits into the run's, each part of a fold
// after the same part of the chunks before (TFoldBound says when parts may run side by
// side). No thread waits on another but for a turn at reading or for room among the chunks
// held: waking a thread costs more than merging a chunk. One worker does it all on the
// calling thread.
void ReadInChunks(TAnalysisStruct& info, TLogSource& text, const std::string& path,
                  const TReadOptions& options, unsigned threads, TFileAnalysis& result,
                  TReadEnd& end) {
    TChunkSource source(text, options.ChunkBytes, end.Point.Format);
    const std::uint64_t total = text.DiskSize();
    // The chunks count under the run's choices (time shift, report range) into figures of
    // their own.
    TAnalysisStruct blank = info;
    ResetAnalysis(blank);
    TDetailTables* const tables = options.Tables;

    // A chunk and its result; both keep their memory from one chunk to the next.
    struct TWork {
        TChunk Chunk;
        TChunkResult Result;
        bool Done = false;
        std::size_t Owner = 0; // the worker whose spare chunk it is: its memory is in that cache
        // Its fold: each part after the same part of the chunks before, side by side with the
        // others (Apart), or all parts at once after every fold before.
        bool Apart = false;
        std::size_t PartsDone = 0;
    };
    std::mutex sourceMutex; // held while a chunk is read, so that chunks come in file order
    std::mutex mutex;       // guards the rest
    std::condition_variable roomMade;
    std::deque<std::unique_ptr<TWork>> window; // read or being read, not yet merged, in order
    // Merged chunks whose tables and visits are still to be folded, in file order; the first
    // `admitted` of them may be folded, and part p of toFold[nextOfPart[p]] is the next to.
    std::deque<std::unique_ptr<TWork>> toFold;
    std::size_t admitted = 0;
    std::array<std::size_t, FoldParts> nextOfPart{};
    std::array<bool, FoldParts> partBusy{};
    TFoldBound bound;
    const std::size_t workers = std::min<std::size_t>(threads, ChunksHeld);
    // Each worker's spare chunks, and how many chunks there are in all: a worker reads into a
    // chunk of its own while there is one (its memory is in that worker's cache), and takes
    // another's once there are one more than may be held, as many as one worker needs.
    std::vector<std::vector<std::unique_ptr<TWork>>> spares(workers);
    std::size_t works = 0;
    const auto spareFor = [&](std::size_t worker) {
        std::vector<std::unique_ptr<TWork>>* from = &spares[worker];
        if (from->empty() && works <= ChunksHeld) {
            ++works;
            from->push_back(std::make_unique<TWork>());
        }
        for (std::size_t other = 0; from->empty(); ++other)
            from = &spares[other];
        std::unique_ptr<TWork> work = std::move(from->back());
        from->pop_back();
        work->Owner = worker;
        return work;
    };
    const std::int64_t visitGap = VisitGapSeconds(info.SessionMinutes);
    std::uint64_t lineBreaks = end.Point.LineBreaks; // of the text before the chunks merged
    bool sourceDone = false;
    bool stop = false; // the file stopped, or a worker failed
    std::exception_ptr failure;
    std::size_t heldBytes = 0; // of the chunks in `window` and `toFold`
    const std::size_t maxHeldBytes = ChunksHeld * options.ChunkBytes;
    // Puts a chunk done with back for reuse; the memory of a long one goes.
    const auto recycle = [&](std::unique_ptr<TWork> work) {
        heldBytes -= work->Chunk.Text.size();
        if (work->Chunk.Text.capacity() > 2 * options.ChunkBytes)
            TBytes().swap(work->Chunk.Text);
        spares[work->Owner].push_back(std::move(work));
        roomMade.notify_all();
    };

    // Merges the finished chunks at the front of the window; called with the lock held.
    const auto mergeFinished = [&] {
        bool mergedAny = false;
        while (!stop && !window.empty() && window.front()->Done) {
            std::unique_ptr<TWork> work = std::move(window.front());
            window.pop_front();
            const TChunk& chunk = work->Chunk;
            const TChunkResult& counted = work->Result;
            stop = !MergeChunk(info, result, counted, lineBreaks);
            end.Taken = chunk.Taken;
            end.AnyLine = end.AnyLine || counted.AnyLine;
            lineBreaks += counted.LineBreaks;
            end.Point = {chunk.TextEnd - chunk.Text.size() + counted.Scanned, lineBreaks,
                         counted.Format};
            end.EndMark = counted.EndMark;
            if (tables != nullptr) {
                work->PartsDone = 0;
                toFold.push_back(std::move(work));
            } else {
                recycle(std::move(work));
            }
            mergedAny = true;
            // Each chunk's end is shown, also when a chunk read late lets several merge at
            // once: the progress climbs through the file instead of leaping to its end.
            if (options.Progress)
                options.Progress(std::min(end.Taken, total), total);
        }
        return mergedAny;
    };

    // Takes a part of a fold to do, or every part of one; called with the lock held. The part
    // a worker did last comes first: its tables are in that worker's cache.
    constexpr std::size_t allParts = FoldParts;
    const auto takePart =
        [&](std::size_t preferred) -> std::optional<std::pair<TWork*, std::size_t>> {
        const bool idle = std::none_of(partBusy.begin(), partBusy.end(), std::identity());
        while (admitted < toFold.size()) {
            TWork& work = *toFold[admitted];
            if (admitted == 0 && idle)
                bound.Restart(*tables);
            if (bound.Take(*tables, work.Result)) {
                work.Apart = true;
                ++admitted;
                continue;
            }
            if (admitted != 0 || !idle)
                break;
            // No room for it even counting from the tables as they stand: alone, in order.
            work.Apart = false;
            ++admitted;
            partBusy.fill(true);
            return std::pair{&work, allParts};
        }
        for (std::size_t step = 0; step < FoldParts; ++step) {
            const std::size_t part = (preferred + step) % FoldParts;
            if (!partBusy[part] && nextOfPart[part] < admitted && toFold[nextOfPart[part]]->Apart) {
                partBusy[part] = true;
                return std::pair{toFold[nextOfPart[part]].get(), part};
            }
        }
        return std::nullopt;
    };
    // Does the parts of folds there are to take; called without the lock.
    const auto foldMerged = [&](std::size_t& lastPart) {
        std::unique_lock lock(mutex);
        while (const auto taken = takePart(lastPart)) {
            const auto [work, part] = *taken;
            if (part != allParts)
                lastPart = part;
            lock.unlock();
            TChunkResult& chunk = work->Result;
            if (part == allParts)
                FoldGathered(*tables, chunk.Tables, chunk.Hits, visitGap);
            else
                FoldPart(part, *tables, chunk.Tables, chunk.Hits, visitGap);
            lock.lock();
            for (std::size_t each = 0; each < FoldParts; ++each)
                if (part == allParts || part == each) {
                    partBusy[each] = false;
                    ++nextOfPart[each];
                    ++work->PartsDone;
                }
            while (!toFold.empty() && toFold.front()->PartsDone == FoldParts) {
                std::unique_ptr<TWork> done = std::move(toFold.front());
                toFold.pop_front();
                --admitted;
                for (std::size_t& next : nextOfPart)
                    --next;
                recycle(std::move(done));
            }
        }
    };

    const auto work = [&](std::size_t worker) {
        std::size_t lastPart = 0;
        for (;;) {
            std::unique_lock sourceLock(sourceMutex);
            std::unique_lock lock(mutex);
            roomMade.wait(lock, [&] {
                return stop || sourceDone ||
                       (window.size() + toFold.size() < ChunksHeld && heldBytes <= maxHeldBytes);
            });
            if (stop || sourceDone)
                return;
            window.push_back(spareFor(worker));
            TWork& work = *window.back();
            work.Done = false;
            lock.unlock();
            const bool more = source.Next(work.Chunk);
            lock.lock();
            if (!more) {
                sourceDone = true;
                spares[worker].push_back(std::move(window.back()));
                window.pop_back();
                roomMade.notify_all();
                return;
            }
            heldBytes += work.Chunk.Text.size();
            lock.unlock();
            sourceLock.unlock();
            work.Result.Reset(blank);
            CountChunk(work.Chunk, path, tables != nullptr, work.Result);
            lock.lock();
            work.Done = true;
            if (mergeFinished() || stop)
                roomMade.notify_all();
            lock.unlock();
            if (tables != nullptr)
                foldMerged(lastPart);
        }
    };
    const auto guarded = [&](std::size_t worker) {
        try {
            work(worker);
        } catch (...) {
            std::lock_guard lock(mutex);
            if (!failure)
                failure = std::current_exception();
            stop = true;
            roomMade.notify_all();
        }
    };

    if (workers == 1) {
        guarded(0);
    } else {
        BoundAllocatorRetention();
        std::vector<std::thread> running;
        for (std::size_t worker = 0; worker < workers; ++worker)
            running.emplace_back(guarded, worker);
        for (auto& thread : running)
            thread.join();
    }
    if (failure)
        std::rethrow_exception(failure);
    // The chunks merged up to where the file ended or stopped.
    if (tables != nullptr) {
        std::size_t lastPart = 0;
        foldMerged(lastPart);
    }
}

} // namespace

void SummariseRun(TAnalysisStruct& info, const TDetailTables* tables) {
    if (tables != nullptr) {
        // Estimated from a sample of the hosts, they stay within what the exact hits allow:
        // no more visits than hits, no more hosts than visits.
        const TVisitTotals totals = tables->Visits.Totals();
        info.TotalVisits = std::min<std::int64_t>(totals.Visits, info.TotalHits);
        info.TotalHosts = std::min(totals.Hosts, info.TotalVisits);
        info.HostsVisitingOnce = std::min(totals.HostsVisitingOnce, info.TotalHosts);
        info.HostsVisitingMore = info.TotalHosts - info.HostsVisitingOnce;
        info.VisitSeconds = totals.Seconds;
        info.VisitsError = tables->Visits.Error();
    }
    ComputeSummary(info);
}

TFileAnalysis AnalyseLogFile(TAnalysisStruct& info, const std::string& path,
                             const TReadOptions& options) {
    TFileAnalysis result;
    const std::int64_t hitsBefore = info.TotalHits;
    const unsigned threads = options.Threads != 0 ? options.Threads : WorkerCount(0, 0);
    std::uint64_t total = 0;
    std::optional<TLogSource> source;
    TReadEnd end;
    bool reading = false; // the text was open and stood where the reading starts
    if (options.Resume) {
        end.Point = *options.Resume;
        result.LogFormat = end.Point.Format.Tag;
    }
    try {
        source.emplace(path);
        total = source->DiskSize();
        if (options.Resume) {
            source->EndAtLastLineBreak();
            result.ShortOfResume = source->Skip(end.Point.Offset) < end.Point.Offset;
        }
        reading = !result.ShortOfResume;
        // A plain file with one chunk or less to read gains nothing from threads; a
        // compressed one or standard input may hold any number of chunks.
        const bool small = path != StandardInputName && !source->Compressed() &&
                           total - std::min(total, end.Point.Offset) <= options.ChunkBytes;
        // Line by line and in chunks give the same tables within the budget, and past it
        // tables that depend on the text alone: a file is read the one way or the other
        // whatever the number of workers.
        if (reading && small)
            ReadLineByLine(info, *source, path, options.Tables, result, end);
        else if (reading)
            ReadInChunks(info, *source, path, options, threads, result, end);
    } catch (const ECountOverflow&) {
        throw;
    } catch (const std::runtime_error& error) {
        result.Error = error.what();
        // A line too long or a read error ends the reading where the source stands.
        if (source)
            end.Taken = source->BytesTaken();
    }
    result.Stopped = result.Error.has_value() || end.EndMark;
    if (options.Resume && reading)
        result.Reached = end.Point;
    if (!result.Error && end.AnyLine && result.LogFormat.empty())
        result.Error = NoKnownFormatText(path);
    result.CountedLines = static_cast<std::uint64_t>(info.TotalHits - hitsBefore);
    AddCount(info.LeftOutLines, static_cast<std::int64_t>(result.LeftOut.Count), "LeftOutLines");
    // The summary covers the lines counted, whether the file was read to its end or not.
    SummariseRun(info, options.Tables);
    if (options.Progress)
        options.Progress(result.Error ? std::min(end.Taken, total) : total, total);
    return result;
}

TFileAnalysis AnalyseLogFile(TAnalysisStruct& info, const std::string& path,
                             TDetailTables* tables) {
    TReadOptions options;
    options.Tables = tables;
    return AnalyseLogFile(info, path, options);
}
