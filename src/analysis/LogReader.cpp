#include "analysis/LogReader.h"

#include "analysis/DetailTables.h"
#include "analysis/Statistics.h"
#include "analysis/Tokenizer.h"
#include "core/Errors.h"
#include "core/TextLineReader.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Counts one line of a file, with or without the detail tables.
class TLineCounter {
  public:
    TLineCounter(TAnalysisStruct& info, TDetailTables* tables) : info_(info) {
        if (tables != nullptr)
            collector_.emplace(*tables);
    }

    void Count(std::string_view line, std::string_view tag) {
        if (!SplitLogLine(line, tag, split_))
            return;
        if (collector_)
            collector_->CountLine(info_, split_.Fields, split_.Host, split_.Rest);
        else
            CountLogLine(info_, split_.Fields);
    }

  private:
    TAnalysisStruct& info_;
    std::optional<TDetailCollector> collector_;
    TSplitLine split_;
};

std::uint64_t FileSize(const std::string& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    return error ? 0 : static_cast<std::uint64_t>(size);
}

void ReadLineByLine(TAnalysisStruct& info, const std::string& path, TDetailTables* tables,
                    TFileAnalysis& result) {
    TTextLineReader reader(path);
    TLineCounter counter(info, tables);
    std::string_view line;
    while (reader.NextLine(line)) {
        if (result.LogFormat.empty())
            result.LogFormat = DetectLogFormat(line);
        counter.Count(line, result.LogFormat);
    }
}

// ---------------------------------------------------------------------------------------
// Reading in chunks. The file is cut into chunks at line boundaries; each chunk is counted
// on its own, and the chunks' results are merged in file order so that the outcome is the
// one of reading line by line. A chunk cannot know whether an earlier chunk set the file's
// tag, so it counts the lines before its own first tag-setting line apart (`Prefix`) from
// the lines after it (`Main`); the merge takes the prefix only when the tag was set before.
// The figures of each part are kept per chunk. The detail tables of the prefix are too, but
// those of the main part, which hold nearly every line, go straight into tables each worker
// keeps for the whole file: merging them per chunk would cost as much as gathering them.
// When the file stops, the main parts of the chunks counted past the stop are counted once
// more and taken back out of the tables.

struct TAccumulator {
    TAnalysisStruct Info;
    std::optional<std::string> Error;
};

// Leaves new elements uninitialised on resize: a chunk's bytes are read over at once.
template <typename T> struct TNoInitAllocator : std::allocator<T> {
    template <typename U> struct rebind { using other = TNoInitAllocator<U>; };
    template <typename U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
    template <typename U, typename... Args> void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};
using TBytes = std::vector<char, TNoInitAllocator<char>>;

struct TChunk {
    TBytes Text;
    bool Final = false;                   // the text ends here: the last line needs no line break
    std::optional<std::string> ReadError; // reading stopped after this chunk's text
};

struct TChunkResult {
    void Reset() {
        for (TAccumulator* part : {&Prefix, &Main}) {
            part->Info = TAnalysisStruct{};
            part->Error.reset();
        }
        PrefixTables.Clear();
        Tag = {};
        PrefixFileError.reset();
        EndMark = false;
        Bytes = 0;
    }

    TAccumulator Prefix;
    TDetailTables PrefixTables;
    TAccumulator Main;
    std::string_view Tag; // set by the chunk's first tag-setting line; empty: no such line
    // An error of the file rather than of a line (a line too long): it stops the file
    // whatever the tag, at the point where it stands.
    std::optional<std::string> PrefixFileError;
    bool EndMark = false; // a byte 26 where a line would begin: nothing after it counts
    std::uint64_t Bytes = 0;
};

// Counts a chunk. The lines after its first tag-setting line go into `Main`, and into
// `mainTables` when given; the lines before it into `Prefix`, tables included.
void CountChunk(const TChunk& chunk, const std::string& path, TDetailTables* mainTables,
                TChunkResult& result) {
    const std::string_view text(chunk.Text.data(), chunk.Text.size());
    TLineCounter prefix(result.Prefix.Info, mainTables != nullptr ? &result.PrefixTables : nullptr);
    TLineCounter main(result.Main.Info, mainTables);
    std::string scratch;
    std::string_view line;
    std::size_t pos = 0;
    const bool withCr = HoldsCr(text);
    result.Bytes = text.size();
    for (;;) {
        const TLineScan scan = ScanTextLine(text, pos, chunk.Final, line, scratch, withCr);
        if (scan == TLineScan::EndMark) {
            result.EndMark = true;
            return;
        }
        if (scan == TLineScan::TooLong) {
            (result.Tag.empty() ? result.PrefixFileError : result.Main.Error) =
                LineTooLongText(path);
            return;
        }
        if (scan == TLineScan::Exhausted)
            break;
        if (result.Tag.empty()) {
            result.Tag = DetectLogFormat(line);
            if (result.Tag.empty()) {
                if (!result.Prefix.Error) {
                    try {
                        prefix.Count(line, NcsaShortTag);
                    } catch (const std::runtime_error& error) {
                        result.Prefix.Error = error.what();
                    }
                }
                continue;
            }
        }
        try {
            main.Count(line, result.Tag);
        } catch (const std::runtime_error& error) {
            result.Main.Error = error.what();
            return;
        }
    }
    if (chunk.ReadError)
        (result.Tag.empty() ? result.PrefixFileError : result.Main.Error) = chunk.ReadError;
}

void MergeResults(TAnalysisStruct& into, const TAnalysisStruct& part) {
    if (into.FirstTime == 0.0)
        into.FirstTime = part.FirstTime;
    into.LastTime = std::max(into.LastTime, part.LastTime);
    into.TotalHits += part.TotalHits;
    into.CachedHits += part.CachedHits;
    into.TotalPageViews += part.TotalPageViews;
    into.TotalDownloads += part.TotalDownloads;
    into.TotalImages += part.TotalImages;
    into.FailedRequests += part.FailedRequests;
    into.IncompleteDownloads += part.IncompleteDownloads;
    into.TotalBytes += part.TotalBytes;
}

// Merges one chunk after all earlier ones; false when the file stops in it. `mainTaken`
// tells whether the chunk's main part belongs to the outcome.
bool MergeChunk(TAnalysisStruct& info, TDetailTables* tables, TFileAnalysis& result,
                const TChunkResult& chunk, bool& mainTaken) {
    mainTaken = false;
    if (!result.LogFormat.empty()) {
        MergeResults(info, chunk.Prefix.Info);
        if (tables != nullptr)
            tables->Merge(chunk.PrefixTables);
        if (chunk.Prefix.Error) {
            result.Error = chunk.Prefix.Error;
            return false;
        }
    } else if (chunk.Tag.empty()) {
        if (chunk.PrefixFileError)
            result.Error = chunk.PrefixFileError;
        return !result.Error && !chunk.EndMark;
    }
    if (chunk.PrefixFileError) {
        result.Error = chunk.PrefixFileError;
        return false;
    }
    if (result.LogFormat.empty())
        result.LogFormat = chunk.Tag;
    mainTaken = true;
    MergeResults(info, chunk.Main.Info);
    if (chunk.Main.Error) {
        result.Error = chunk.Main.Error;
        return false;
    }
    return !chunk.EndMark;
}

// Reads the file in blocks and cuts it into chunks that end at a line break. The bytes
// after the last line break of a block are carried into the next chunk; a carried rest
// that grows past MaxLineBytes is handed on whole, for the scan to refuse its line.
class TChunkSource {
  public:
    TChunkSource(const std::string& path, std::size_t chunkBytes)
        : path_(path), chunkBytes_(chunkBytes) {
        file_ = std::fopen(path.c_str(), "rb");
        if (file_ == nullptr)
            throw EInOutError(OpenErrorText(path, errno));
    }
    ~TChunkSource() { std::fclose(file_); }
    TChunkSource(const TChunkSource&) = delete;
    TChunkSource& operator=(const TChunkSource&) = delete;

    // The next chunk; false when the file is done.
    bool Next(TChunk& chunk) {
        if (done_)
            return false;
        chunk.Text.assign(carry_.begin(), carry_.end());
        carry_.clear();
        chunk.Final = false;
        chunk.ReadError.reset();
        for (;;) {
            const std::size_t had = chunk.Text.size();
            chunk.Text.resize(had + chunkBytes_);
            const std::size_t n = std::fread(chunk.Text.data() + had, 1, chunkBytes_, file_);
            chunk.Text.resize(had + n);
            if (n == 0) {
                if (std::ferror(file_))
                    chunk.ReadError = ReadErrorText(path_, errno);
                chunk.Final = true;
                done_ = true;
                return true;
            }
            const auto lastLf = std::find(
                chunk.Text.rbegin(), chunk.Text.rbegin() + static_cast<std::ptrdiff_t>(n), '\n');
            if (lastLf != chunk.Text.rbegin() + static_cast<std::ptrdiff_t>(n)) {
                const std::size_t cut =
                    chunk.Text.size() - static_cast<std::size_t>(lastLf - chunk.Text.rbegin());
                carry_.assign(chunk.Text.begin() + static_cast<std::ptrdiff_t>(cut),
                              chunk.Text.end());
                chunk.Text.resize(cut);
                return true;
            }
            // No line break in this block: the whole chunk is one unfinished line. The
            // bytes before its first byte above 32 would be skipped, so they need not be
            // kept; once the rest is longer than any line may be, hand it on whole, for
            // the scan to refuse.
            const auto start = std::find_if(chunk.Text.begin(), chunk.Text.end(), [](char c) {
                return static_cast<unsigned char>(c) > 32 || c == 26;
            });
            chunk.Text.erase(chunk.Text.begin(), start);
            if (chunk.Text.size() > MaxLineBytes + 1) {
                chunk.Final = true;
                done_ = true;
                return true;
            }
        }
    }

  private:
    std::string path_;
    std::size_t chunkBytes_;
    std::FILE* file_ = nullptr;
    TBytes carry_;
    bool done_ = false;
};

// Each worker reads the next chunk itself, in turn with the others, so that the chunk is
// still in its core's cache when it counts it; the worker that finishes the first chunk
// not yet merged merges it, and every finished one after it, in file order. At most a few
// chunks are read and not yet merged. No thread waits on another but for a turn at reading
// or for room in that window: waking a thread costs more than merging a chunk.
void ReadInChunks(TAnalysisStruct& info, const std::string& path, const TReadOptions& options,
                  unsigned threads, TFileAnalysis& result) {
    TChunkSource source(path, options.ChunkBytes);
    const std::uint64_t total = FileSize(path);

    // A chunk and its result; both keep their memory from one chunk to the next.
    struct TWork {
        TChunk Chunk;
        TChunkResult Result;
        bool Done = false;
    };
    std::mutex sourceMutex; // held while a chunk is read, so that chunks come in file order
    std::mutex mutex;       // guards the rest
    std::condition_variable roomMade;
    std::deque<std::unique_ptr<TWork>> window; // read or being read, not yet merged, in order
    std::vector<std::unique_ptr<TWork>> spare;
    // Chunks counted into the workers' tables that the outcome does not take.
    std::vector<std::unique_ptr<TWork>> notTaken;
    std::uint64_t merged = 0;
    bool sourceDone = false;
    bool stop = false; // the file stopped, or a worker failed
    std::exception_ptr failure;
    const std::size_t maxWindow = 2 * threads + 2;
    std::vector<TDetailTables> workerTables(options.Tables != nullptr ? threads : 0);

    // Merges the finished chunks at the front of the window; called with the lock held.
    const auto mergeFinished = [&] {
        bool mergedAny = false;
        while (!stop && !window.empty() && window.front()->Done) {
            std::unique_ptr<TWork> work = std::move(window.front());
            window.pop_front();
            bool mainTaken = false;
            stop = !MergeChunk(info, options.Tables, result, work->Result, mainTaken);
            merged += work->Result.Bytes;
            (mainTaken ? spare : notTaken).push_back(std::move(work));
            mergedAny = true;
        }
        if (mergedAny && options.Progress)
            options.Progress(std::min(merged, total), total);
        return mergedAny;
    };

    const auto work = [&](TDetailTables* tables) {
        for (;;) {
            std::unique_lock sourceLock(sourceMutex);
            std::unique_lock lock(mutex);
            roomMade.wait(lock, [&] { return stop || sourceDone || window.size() < maxWindow; });
            if (stop || sourceDone)
                return;
            if (spare.empty())
                spare.push_back(std::make_unique<TWork>());
            window.push_back(std::move(spare.back()));
            spare.pop_back();
            TWork& work = *window.back();
            work.Done = false;
            lock.unlock();
            const bool more = source.Next(work.Chunk);
            if (!more) {
                lock.lock();
                sourceDone = true;
                spare.push_back(std::move(window.back()));
                window.pop_back();
                roomMade.notify_all();
                return;
            }
            sourceLock.unlock();
            work.Result.Reset();
            CountChunk(work.Chunk, path, tables, work.Result);
            lock.lock();
            work.Done = true;
            if (mergeFinished() || stop)
                roomMade.notify_all();
        }
    };

    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t) {
        TDetailTables* tables = options.Tables != nullptr ? &workerTables[t] : nullptr;
        workers.emplace_back([&, tables] {
            try {
                work(tables);
            } catch (...) {
                std::lock_guard lock(mutex);
                if (!failure)
                    failure = std::current_exception();
                stop = true;
                roomMade.notify_all();
            }
        });
    }
    for (auto& worker : workers)
        worker.join();
    if (failure)
        std::rethrow_exception(failure);
    if (options.Tables == nullptr)
        return;
    // Chunks still in the window were counted after the file stopped.
    for (auto& work : window)
        notTaken.push_back(std::move(work));
    for (const TDetailTables& tables : workerTables)
        options.Tables->Merge(tables);
    TDetailTables undo;
    TChunkResult scratch;
    for (const auto& work : notTaken) {
        if (work->Result.Tag.empty())
            continue;
        scratch.Reset();
        CountChunk(work->Chunk, path, &undo, scratch);
    }
    options.Tables->Subtract(undo);
}

} // namespace

TFileAnalysis AnalyseLogFile(TAnalysisStruct& info, const std::string& path,
                             const TReadOptions& options) {
    TFileAnalysis result;
    const std::int32_t hitsBefore = info.TotalHits;
    const unsigned threads =
        options.Threads != 0 ? options.Threads : std::max(1u, std::thread::hardware_concurrency());
    try {
        // A file of one chunk or less gains nothing from threads.
        if (threads == 1 || FileSize(path) <= options.ChunkBytes)
            ReadLineByLine(info, path, options.Tables, result);
        else
            ReadInChunks(info, path, options, threads, result);
    } catch (const std::runtime_error& error) {
        result.Error = error.what();
    }
    // A line whose bytes field failed has had its hit counted, so count hits, not lines.
    result.CountedLines = static_cast<std::uint64_t>(info.TotalHits - hitsBefore);
    if (!result.Error)
        ComputeSummary(info);
    if (options.Progress) {
        const std::uint64_t total = FileSize(path);
        options.Progress(total, total);
    }
    return result;
}

TFileAnalysis AnalyseLogFile(TAnalysisStruct& info, const std::string& path,
                             TDetailTables* tables) {
    TReadOptions options;
    options.Tables = tables;
    return AnalyseLogFile(info, path, options);
}
