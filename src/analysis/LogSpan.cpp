#include "analysis/LogSpan.h"

#include "analysis/Statistics.h"
#include "analysis/Tokenizer.h"
#include "core/LogSource.h"
#include "core/TextLineReader.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <string_view>

namespace {

// The lines of the head and of the tail looked at.
constexpr int HeadLines = 64;
constexpr std::uint64_t TailBytes = 64 << 10;

// The time of a line under `format`, which the line may change (a W3C "#Fields:" line).
std::optional<std::int64_t> LineTime(std::string_view line, TLogFormat& format,
                                     const TAnalysisStruct& info) {
    TSplitLine split;
    if (!FollowLogFormat(line, format) || !SplitLogLine(line, format, split))
        return std::nullopt;
    TLineValues values;
    const TLineRead read = ReadLineValues(info, split.Fields, values);
    if (read != TLineRead::Counted && read != TLineRead::UnreadableBytes)
        return std::nullopt;
    return values.Seconds;
}

} // namespace

std::optional<TLogSpan> ReadLogSpan(const std::string& path, std::int64_t shiftSeconds) {
    TAnalysisStruct info;
    info.TimeShiftSeconds = shiftSeconds;
    TLogFormat format;
    std::optional<TLogSpan> span;
    bool compressed = false;
    std::uint64_t size = 0;
    try {
        TLogSource source(path);
        compressed = source.Compressed();
        size = source.DiskSize();
        TTextLineReader reader(source, path, 1 << 16);
        std::string_view line;
        for (int n = 0; n < HeadLines && !span && reader.NextLine(line); ++n)
            if (const auto time = LineTime(line, format, info))
                span = TLogSpan{*time, *time};
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
    if (!span || compressed)
        return span;
    // The tail's first line may be cut; every whole line after it is read under the format
    // of the head, which a "#Fields:" line of the tail may change.
    std::ifstream in(path, std::ios::binary);
    const std::uint64_t start = size > TailBytes ? size - TailBytes : 0;
    std::string tail(size - start, '\0');
    in.seekg(static_cast<std::streamoff>(start));
    in.read(tail.data(), static_cast<std::streamsize>(tail.size()));
    tail.resize(static_cast<std::size_t>(in.gcount()));
    std::string_view text(tail);
    if (start != 0)
        text.remove_prefix(std::min(text.size(), text.find('\n') + 1));
    while (!text.empty()) {
        const std::size_t lineEnd = text.find('\n');
        std::string_view line = text.substr(0, lineEnd);
        text.remove_prefix(lineEnd == std::string_view::npos ? text.size() : lineEnd + 1);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        if (const auto time = LineTime(line, format, info))
            span->Last = std::max(span->Last, *time);
    }
    return span;
}
