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
        if (!collector_) {
            if (ParseLogLine(line, tag, fields_))
                CountLogLine(info_, fields_);
        } else if (ParseLogLine(line, tag, fields_, details_)) {
            collector_->CountLine(info_, fields_, details_);
        }
    }

  private:
    TAnalysisStruct& info_;
    std::optional<TDetailCollector> collector_;
    TLogLineStruct fields_;
    TLineDetails details_;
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

struct TAccumulator {
    TAnalysisStruct Info;
    TDetailTables Tables;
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
            part->Tables.Clear();
            part->Error.reset();
        }
        Tag = {};
        PrefixFileError.reset();
        EndMark = false;
        Bytes = 0;
    }

    TAccumulator Prefix;
    TAccumulator Main;
    std::string_view Tag; // set by the chunk's first tag-setting line; empty: no such line
    // An error of the file rather than of a line (a line too long): it stops the file
    // whatever the tag, at the point where it stands.
    std::optional<std::string> PrefixFileError;
    bool EndMark = false; // a byte 26 where a line would begin: nothing after it counts
    std::uint64_t Bytes = 0;
};

void CountChunk(const TChunk& chunk, const std::string& path, bool withTables,
                TChunkResult& result) {
    const std::string_view text(chunk.Text.data(), chunk.Text.size());
    TLineCounter prefix(result.Prefix.Info, withTables ? &result.Prefix.Tables : nullptr);
    TLineCounter main(result.Main.Info, withTables ? &result.Main.Tables : nullptr);
    std::string scratch;
    std::string_view line;
    std::size_t pos = 0;
    result.Bytes = text.size();
    for (;;) {
        const TLineScan scan = ScanTextLine(text, pos, chunk.Final, line, scratch);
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

// Merges one chunk after all earlier ones; false when the file stops in it.
bool MergeChunk(TAnalysisStruct& info, TDetailTables* tables, TFileAnalysis& result,
                const TChunkResult& chunk) {
    const auto take = [&](const TAccumulator& part) {
        MergeResults(info, part.Info);
        if (tables != nullptr)
            tables->Merge(part.Tables);
        if (part.Error)
            result.Error = part.Error;
        return !part.Error;
    };
    if (!result.LogFormat.empty()) {
        if (!take(chunk.Prefix))
            return false;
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
    if (!chunk.Tag.empty() && !take(chunk.Main))
        return false;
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

void ReadInChunks(TAnalysisStruct& info, const std::string& path, const TReadOptions& options,
                  unsigned threads, TFileAnalysis& result) {
    TChunkSource source(path, options.ChunkBytes);
    const std::uint64_t total = FileSize(path);
    const bool withTables = options.Tables != nullptr;

    // A chunk and its result; both keep their memory from one chunk to the next.
    struct TWork {
        TChunk Chunk;
        TChunkResult Result;
        bool Done = false;
    };
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::unique_ptr<TWork>> window; // read and not yet merged, in file order
    std::vector<std::unique_ptr<TWork>> spare;
    std::size_t firstIndex = 0;  // chunk index of window.front()
    std::size_t nextToCount = 0; // next chunk index a worker takes
    bool sourceDone = false;
    bool stop = false;
    const std::size_t maxWindow = threads + 2;

    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            std::unique_lock lock(mutex);
            for (;;) {
                changed.wait(lock, [&] {
                    return stop || sourceDone || nextToCount < firstIndex + window.size();
                });
                if (stop || nextToCount >= firstIndex + window.size())
                    return;
                TWork& work = *window[nextToCount++ - firstIndex];
                lock.unlock();
                work.Result.Reset();
                CountChunk(work.Chunk, path, withTables, work.Result);
                lock.lock();
                work.Done = true;
                changed.notify_all();
            }
        });
    }
    const auto stopWorkers = [&] {
        {
            std::lock_guard lock(mutex);
            stop = true;
        }
        changed.notify_all();
        for (auto& worker : workers)
            worker.join();
    };

    try {
        std::uint64_t merged = 0;
        std::vector<std::unique_ptr<TWork>> ready;
        std::unique_lock lock(mutex);
        for (;;) {
            while (!window.empty() && window.front()->Done) {
                ready.push_back(std::move(window.front()));
                window.pop_front();
                ++firstIndex;
            }
            if (!ready.empty()) {
                // Merged without the lock, so that the workers go on meanwhile.
                lock.unlock();
                bool goOn = true;
                for (auto& work : ready) {
                    goOn = goOn && MergeChunk(info, options.Tables, result, work->Result);
                    merged += work->Result.Bytes;
                }
                if (options.Progress)
                    options.Progress(std::min(merged, total), total);
                lock.lock();
                for (auto& work : ready)
                    spare.push_back(std::move(work));
                ready.clear();
                if (!goOn)
                    break;
                continue;
            }
            if (!sourceDone && window.size() < maxWindow) {
                std::unique_ptr<TWork> work;
                if (spare.empty()) {
                    work = std::make_unique<TWork>();
                } else {
                    work = std::move(spare.back());
                    spare.pop_back();
                }
                lock.unlock();
                const bool more = source.Next(work->Chunk);
                lock.lock();
                work->Done = false;
                if (more)
                    window.push_back(std::move(work));
                else
                    sourceDone = true;
                changed.notify_all();
                continue;
            }
            if (sourceDone && window.empty())
                break;
            changed.wait(lock);
        }
    } catch (...) {
        stopWorkers();
        throw;
    }
    stopWorkers();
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
