#include "analysis/ChunkSource.h"
#include "analysis/FileReading.h"
#include "analysis/LineCounter.h"
#include "analysis/TableFold.h"
#include "core/LogSource.h"
#include "core/TextLineReader.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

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

namespace {

struct TChunkResult {
    // `blank`: the run's choices, without figures.
    void Reset(const TAnalysisStruct& blank) {
        Info = blank;
        LeftOut = {};
        Gathered.Clear();
        Format = {};
        FileError.reset();
        EndMark = false;
        LineBreaks = 0;
        Scanned = 0;
        AnyLine = false;
    }

    TAnalysisStruct Info;
    TLeftOutLines LeftOut;    // numbered from the chunk's first line
    TGatheredTables Gathered; // with the tables, the chunk's lines alone
    TLogFormat Format;        // the file's format where the chunk ends
    // An error of the file rather than of a line (a line too long, a read error): it stops
    // the file where it stands.
    std::optional<std::string> FileError;
    bool EndMark = false;         // a byte 26 where a line would begin: nothing after it counts
    std::uint64_t LineBreaks = 0; // the LF bytes of the chunk, up to where its scan ended
    std::size_t Scanned = 0;      // the bytes of the chunk scanned: all, unless the file stopped
    bool AnyLine = false;         // a line other than a blank one
};

// Counts a chunk, from the file's format where it begins, into `Info` and `LeftOut`, and into
// `Gathered` when `withTables`.
void CountChunk(const TChunk& chunk, const std::string& path, bool withTables,
                TChunkResult& result) {
    const std::string_view text(chunk.Text.data(), chunk.Text.size());
    TLineCounter counter(result.Info, withTables ? &result.Gathered.Tables : nullptr,
                         result.LeftOut, result.Gathered.Hits);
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
    if (withTables)
        result.Gathered.Seal();
}

// Merges one chunk after all earlier ones, whose line breaks numbered `lineOffset`; false
// when the file stops in it. The hits of visits stay in the chunk, to be added in file order.
bool MergeChunk(TAnalysisStruct& info, TFileAnalysis& result, const TChunkResult& chunk,
                std::uint64_t lineOffset) {
    if (result.LogFormat.empty())
        result.LogFormat = chunk.Format.Tag;
    MergeResults(info, chunk.Info);
    result.LeftOut.Take(chunk.LeftOut, lineOffset);
    if (chunk.FileError) {
        result.Error = chunk.FileError;
        return false;
    }
    return !chunk.EndMark;
}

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
class TChunkedReading {
  public:
    TChunkedReading(TAnalysisStruct& info, TLogSource& source, const std::string& path,
                    const TReadOptions& options, unsigned threads, TFileAnalysis& result,
                    TReadEnd& end)
        : info_(info), path_(path), options_(options), result_(result), end_(end),
          chunks_(source, options.ChunkBytes, end.Point.Format, path == StandardInputName),
          total_(source.DiskSize()), blank_(info), tables_(options.Tables),
          workers_(std::min<std::size_t>(threads, ChunksHeld)), spares_(workers_),
          visitGap_(VisitGapSeconds(info.SessionMinutes)), lineBreaks_(end.Point.LineBreaks),
          maxHeldBytes_(ChunksHeld * options.ChunkBytes) {
        // The chunks count under the run's choices (time shift, report range) into figures
        // of their own.
        ResetAnalysis(blank_);
    }

    void Run() {
        if (workers_ == 1) {
            Guarded(0);
        } else {
            BoundAllocatorRetention();
            std::vector<std::thread> running;
            for (std::size_t worker = 0; worker < workers_; ++worker)
                running.emplace_back([this, worker] { Guarded(worker); });
            for (auto& thread : running)
                thread.join();
        }
        if (failure_)
            std::rethrow_exception(failure_);
        // The chunks merged up to where the file ended or stopped.
        if (tables_ != nullptr) {
            std::size_t lastPart = 0;
            FoldMerged(lastPart);
        }
    }

  private:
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
    using TWorkPointer = std::unique_ptr<TWork>;
    // Every part of a fold at once.
    static constexpr std::size_t AllParts = FoldParts;

    // A worker reads into a chunk of its own while there is one (its memory is in that
    // worker's cache), and takes another's once there are one more than may be held, as many
    // as one worker needs. Called with the lock held.
    TWorkPointer SpareFor(std::size_t worker) {
        std::vector<TWorkPointer>* from = &spares_[worker];
        if (from->empty() && works_ <= ChunksHeld) {
            ++works_;
            from->push_back(std::make_unique<TWork>());
        }
        for (std::size_t other = 0; from->empty(); ++other)
            from = &spares_[other];
        TWorkPointer spare = std::move(from->back());
        from->pop_back();
        spare->Owner = worker;
        return spare;
    }

    // Puts a chunk done with back for reuse; the memory of a long one goes. Called with the
    // lock held.
    void Recycle(TWorkPointer done) {
        heldBytes_ -= done->Chunk.Text.size();
        if (done->Chunk.Text.capacity() > 2 * options_.ChunkBytes)
            TBytes().swap(done->Chunk.Text);
        spares_[done->Owner].push_back(std::move(done));
        roomMade_.notify_all();
    }

    // Merges the finished chunks at the front of the window; called with the lock held.
    bool MergeFinished() {
        bool mergedAny = false;
        while (!stop_ && !window_.empty() && window_.front()->Done) {
            TWorkPointer merged = std::move(window_.front());
            window_.pop_front();
            const TChunk& chunk = merged->Chunk;
            const TChunkResult& counted = merged->Result;
            stop_ = !MergeChunk(info_, result_, counted, lineBreaks_);
            end_.Taken = chunk.Taken;
            end_.AnyLine = end_.AnyLine || counted.AnyLine;
            lineBreaks_ += counted.LineBreaks;
            end_.Point = {chunk.TextEnd - chunk.Text.size() + counted.Scanned, lineBreaks_,
                          counted.Format};
            end_.EndMark = counted.EndMark;
            if (tables_ != nullptr) {
                merged->PartsDone = 0;
                toFold_.push_back(std::move(merged));
            } else {
                Recycle(std::move(merged));
            }
            mergedAny = true;
            // Each chunk's end is shown, also when a chunk read late lets several merge at
            // once: the progress climbs through the file instead of leaping to its end.
            if (options_.Progress)
                options_.Progress(std::min(end_.Taken, total_), total_);
        }
        return mergedAny;
    }

    // Takes a part of a fold to do, or every part of one; called with the lock held. The part
    // a worker did last comes first: its tables are in that worker's cache.
    std::optional<std::pair<TWork*, std::size_t>> TakePart(std::size_t preferred) {
        const bool idle = std::none_of(partBusy_.begin(), partBusy_.end(), std::identity());
        while (admitted_ < toFold_.size()) {
            TWork& next = *toFold_[admitted_];
            if (admitted_ == 0 && idle)
                bound_.Restart(*tables_);
            if (bound_.Take(*tables_, next.Result.Gathered)) {
                next.Apart = true;
                ++admitted_;
                continue;
            }
            if (admitted_ != 0 || !idle)
                break;
            // No room for it even counting from the tables as they stand: alone, in order.
            next.Apart = false;
            ++admitted_;
            partBusy_.fill(true);
            return std::pair{&next, AllParts};
        }
        for (std::size_t step = 0; step < FoldParts; ++step) {
            const std::size_t part = (preferred + step) % FoldParts;
            if (!partBusy_[part] && nextOfPart_[part] < admitted_ &&
                toFold_[nextOfPart_[part]]->Apart) {
                partBusy_[part] = true;
                return std::pair{toFold_[nextOfPart_[part]].get(), part};
            }
        }
        return std::nullopt;
    }

    // Does the parts of folds there are to take; called without the lock.
    void FoldMerged(std::size_t& lastPart) {
        std::unique_lock lock(mutex_);
        while (const auto taken = TakePart(lastPart)) {
            const auto [folding, part] = *taken;
            if (part != AllParts)
                lastPart = part;
            lock.unlock();
            TGatheredTables& gathered = folding->Result.Gathered;
            if (part == AllParts)
                FoldGathered(*tables_, gathered, visitGap_);
            else
                FoldPart(part, *tables_, gathered, visitGap_);
            lock.lock();
            for (std::size_t each = 0; each < FoldParts; ++each)
                if (part == AllParts || part == each) {
                    partBusy_[each] = false;
                    ++nextOfPart_[each];
                    ++folding->PartsDone;
                }
            while (!toFold_.empty() && toFold_.front()->PartsDone == FoldParts) {
                TWorkPointer done = std::move(toFold_.front());
                toFold_.pop_front();
                --admitted_;
                for (std::size_t& next : nextOfPart_)
                    --next;
                Recycle(std::move(done));
            }
        }
    }

    void Work(std::size_t worker) {
        std::size_t lastPart = 0;
        for (;;) {
            std::unique_lock sourceLock(sourceMutex_);
            std::unique_lock lock(mutex_);
            roomMade_.wait(lock, [&] {
                return stop_ || sourceDone_ ||
                       (window_.size() + toFold_.size() < ChunksHeld &&
                        heldBytes_ <= maxHeldBytes_);
            });
            if (stop_ || sourceDone_)
                return;
            window_.push_back(SpareFor(worker));
            TWork& mine = *window_.back();
            mine.Done = false;
            lock.unlock();
            const bool more = chunks_.Next(mine.Chunk);
            lock.lock();
            if (!more) {
                sourceDone_ = true;
                spares_[worker].push_back(std::move(window_.back()));
                window_.pop_back();
                roomMade_.notify_all();
                return;
            }
            heldBytes_ += mine.Chunk.Text.size();
            lock.unlock();
            sourceLock.unlock();
            mine.Result.Reset(blank_);
            CountChunk(mine.Chunk, path_, tables_ != nullptr, mine.Result);
            lock.lock();
            mine.Done = true;
            if (MergeFinished() || stop_)
                roomMade_.notify_all();
            lock.unlock();
            if (tables_ != nullptr)
                FoldMerged(lastPart);
        }
    }

    void Guarded(std::size_t worker) {
        try {
            Work(worker);
        } catch (...) {
            std::lock_guard lock(mutex_);
            if (!failure_)
                failure_ = std::current_exception();
            stop_ = true;
            roomMade_.notify_all();
        }
    }

    TAnalysisStruct& info_;
    const std::string& path_;
    const TReadOptions& options_;
    TFileAnalysis& result_;
    TReadEnd& end_;
    TChunkSource chunks_;
    const std::uint64_t total_;
    TAnalysisStruct blank_; // the run's choices, without figures
    TDetailTables* const tables_;
    const std::size_t workers_;

    std::mutex sourceMutex_; // held while a chunk is read, so that chunks come in file order
    std::mutex mutex_;       // guards the rest
    std::condition_variable roomMade_;
    std::deque<TWorkPointer> window_; // read or being read, not yet merged, in order
    // Merged chunks whose tables and visits are still to be folded, in file order; the first
    // `admitted_` of them may be folded, and part p of toFold_[nextOfPart_[p]] is the next to.
    std::deque<TWorkPointer> toFold_;
    std::size_t admitted_ = 0;
    std::array<std::size_t, FoldParts> nextOfPart_{};
    std::array<bool, FoldParts> partBusy_{};
    TFoldBound bound_;
    // Each worker's spare chunks, and how many chunks there are in all.
    std::vector<std::vector<TWorkPointer>> spares_;
    std::size_t works_ = 0;
    const std::int64_t visitGap_;
    std::uint64_t lineBreaks_; // of the text before the chunks merged
    bool sourceDone_ = false;
    bool stop_ = false; // the file stopped, or a worker failed
    std::exception_ptr failure_;
    std::size_t heldBytes_ = 0; // of the chunks in `window_` and `toFold_`
    const std::size_t maxHeldBytes_;
};

} // namespace

void ReadInChunks(TAnalysisStruct& info, TLogSource& source, const std::string& path,
                  const TReadOptions& options, unsigned threads, TFileAnalysis& result,
                  TReadEnd& end) {
    TChunkedReading(info, source, path, options, threads, result, end).Run();
}
