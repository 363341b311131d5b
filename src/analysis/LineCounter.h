#pragma once
// Counting one line of a file into a run's figures and, when asked, into detail tables.

#include "analysis/Countries.h"
#include "analysis/DetailCollector.h"
#include "analysis/DetailTables.h"
#include "analysis/LogReader.h"
#include "analysis/Statistics.h"
#include "analysis/Tokenizer.h"
#include "analysis/formats/LogFormats.h"

#include <cstdint>
#include <optional>
#include <string_view>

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

    // The tables are whole, the families of their agents and the countries of their hosts in
    // them.
    void Finish() {
        if (collector_) {
            collector_->Flush();
            AddAgentFamilies(collector_->Tables());
            AddHostCountries(collector_->Tables());
        }
    }

    // `number`: the line's number in the text counted.
    // A line whose time or bytes cannot be read is left out with the reason: that it is not
    // in the file's format, when its time cannot be read and it does not have the format's
    // shape (its fields are elsewhere), else what cannot be read.
    void Count(std::string_view line, const TLogFormat& format, std::uint64_t number) {
        if (!SplitLogLine(line, format, split_)) {
            if (!format.empty())
                leftOut_.Add(
                    number, [&] { return NotInFormatText(format); }, line);
            return;
        }
        const TLineRead read = collector_ ? collector_->CountLine(info_, split_) : CountFigures();
        if (Unreadable(read))
            leftOut_.Add(
                number,
                [&] {
                    return read == TLineRead::UnreadableTime && !FormatReads(format, line)
                               ? NotInFormatText(format)
                               : UnreadableLineText(read, split_.Fields);
                },
                line);
    }

  private:
    // The line's figures without the tables.
    TLineRead CountFigures() {
        const TLineRead read = CountLogLine(info_, split_.Fields);
        if (read == TLineRead::Counted && split_.ResponseTime) [[unlikely]]
            CountResponseTime(info_, *split_.ResponseTime);
        return read;
    }

    TAnalysisStruct& info_;
    TLeftOutLines& leftOut_;
    std::optional<TDetailCollector> collector_;
    TSplitLine split_;
};
