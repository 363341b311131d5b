#pragma once
// Counting one line of a file into a run's figures and, when asked, into detail tables.

#include "analysis/DetailCollector.h"
#include "analysis/DetailTables.h"
#include "analysis/LineFilters.h"
#include "analysis/LogReader.h"
#include "analysis/Statistics.h"
#include "analysis/Tokenizer.h"
#include "analysis/formats/LogFormats.h"
#include "core/Counts.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Counts one line of a file, with or without the detail tables (gathered over these lines
// alone, the hits of their visits held back in `heldBack`); a line whose time or bytes cannot
// be read goes to the left-out lines instead. A line whose values read passes the run's
// filters (info.Filters) before anything of it counts.
class TLineCounter {
  public:
    TLineCounter(TAnalysisStruct& info, TDetailTables* tables, TLeftOutLines& leftOut,
                 TVisitHits& heldBack)
        : info_(info), leftOut_(leftOut), hosts_(info.Filters.ExcludedHosts),
          filtered_(!hosts_.Empty() || info.Filters.IgnoreRobots || info.Filters.Anonymize) {
        if (tables != nullptr)
            collector_.emplace(*tables, &heldBack);
    }

    // The tables are whole, the families of their agents, the countries of their hosts and the
    // sites of their referrers in them.
    void Finish() {
        if (collector_) {
            collector_->Flush();
            AddPerKeyTables(collector_->Tables());
        }
    }

    // `number`: the line's number in the text counted.
    // A line whose time or bytes cannot be read is left out with the reason: that it is not
    // in the file's format, when its time cannot be read and it does not have the format's
    // shape (its fields are elsewhere), else what cannot be read.
    void Count(std::string_view line, const TLogFormat& format, std::uint64_t number) {
        if (!SplitLogLine(line, format, split_)) {
            if (!format.empty())
                LeaveOut(
                    number, [&] { return NotInFormatText(format); }, line);
            return;
        }
        const TLineRead read = filtered_    ? CountFiltered()
                               : collector_ ? collector_->CountLine(info_, split_)
                                            : CountFigures();
        if (Unreadable(read))
            LeaveOut(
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
        TLineValues values;
        const TLineRead read = ReadLineValues(info_, split_.Fields, values);
        if (read == TLineRead::Counted)
            CountFiguresOf(values);
        return read;
    }
    void CountFiguresOf(const TLineValues& values) {
        CountHit(info_, values);
        CountTransfer(info_, split_.Fields, values);
        if (split_.ResponseTime) [[unlikely]]
            CountResponseTime(info_, *split_.ResponseTime);
    }

    // The line through the filters: of a host excluded, or a robot's, it counts apart; its
    // client's address is cut under Anonymize.
    TLineRead CountFiltered() {
        TLineValues values;
        if (const TLineRead read = ReadLineValues(info_, split_.Fields, values);
            read != TLineRead::Counted)
            return read;
        if (!hosts_.Empty() && hosts_.Names(split_.Host)) {
            AddCount(info_.ExcludedHits, 1, "ExcludedHits");
            return TLineRead::Counted;
        }
        if (info_.Filters.IgnoreRobots &&
            robots_.Robot(split_.Rest.empty() ? split_.Named.Agent
                                              : ReadRefererAgent(split_.Rest).Agent)) {
            AddCount(info_.RobotHits, 1, "RobotHits");
            return TLineRead::Counted;
        }
        if (info_.Filters.Anonymize)
            split_.Host = CutAddress(split_.Host, cutHost_);
        if (collector_)
            collector_->CountValues(info_, split_, values);
        else
            CountFiguresOf(values);
        return TLineRead::Counted;
    }

    // A line left out, its addresses cut under Anonymize, in its message too.
    template <typename TMessage>
    void LeaveOut(std::uint64_t number, TMessage&& message, std::string_view line) {
        if (info_.Filters.Anonymize)
            leftOut_.Add(
                number, [&] { return CutAddressesIn(message()); }, CutAddressesIn(line));
        else
            leftOut_.Add(number, message, line);
    }

    TAnalysisStruct& info_;
    TLeftOutLines& leftOut_;
    std::optional<TDetailCollector> collector_;
    TSplitLine split_;
    THostFilter hosts_;
    bool filtered_;
    TRobotTest robots_;
    std::string cutHost_;
};
