#pragma once
// Every figure of a run, in one list (RunFigures), in the order of the JSON of the results.
// The outputs walk it: the JSON, the summary page and summary.csv, the summary rows of
// quorvane-cli and the desktop program; so do partial results, which save, load and merge
// the counted figures. A new figure is one entry there and the code that counts it or works
// it out.

#include "core/Unit_Util.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// What a figure holds, which says how each output writes it.
enum class TFigureKind {
    Time,         // a date-time (Real): in the JSON, its value and the text "<Key>Text" beside it
    Count,        // a whole number (Number)
    Bytes,        // a number of bytes (Number): the summary page writes it as a size
    Duration,     // seconds (Number) written as a duration
    Microseconds, // a response time (Number): the summary page writes it in milliseconds
    Text,         // a text (Text)
    Error,        // a relative error (Real): in the JSON only when there is one
};

// How the figure of a run over some lines and the same figure over other lines come
// together.
enum class TFigureMerge {
    Earliest, // the earlier time, 0 standing for none
    Latest,   // the later time
    Sum,      // added up, with AddCount
    Largest,  // the larger count
    Derived,  // worked out anew from the others and the tables: neither saved nor merged
};

struct TFigure {
    std::string_view Key = {}; // its name in the JSON and in messages
    TFigureKind Kind = TFigureKind::Count;
    TFigureMerge Merge = TFigureMerge::Derived;
    std::int64_t TAnalysisStruct::*Number = nullptr;
    double TAnalysisStruct::*Real = nullptr;
    std::string TAnalysisStruct::*Text = nullptr;
    // Its row among the summary rows ("Hits"); none: not there. The rows come in the order
    // of the list, but that a row with RowAfter comes right after the row of that figure.
    std::string_view Row = {};
    std::string_view RowAfter = {};
    // Its placeholder on the summary page, which is also its name in summary.csv
    // ("TOTAL_HITS"), and its place among the figures there, 1 first: the template binds
    // their order. None: not there.
    std::string_view Placeholder = {};
    int PagePlace = 0;
    // Formed with the visits, from the detail tables: among the summary rows only when they
    // are gathered; past the memory budget, estimated with them (VisitsError).
    bool OfVisits = false;
    // Counted apart by the filters (TLineFilters): among the summary rows only when not 0,
    // and not in the partial results and states of the formats before the filters.
    bool OfFilters = false;
    // Of the response times: shown (among the summary rows, in summary.csv, on the summary
    // page) only when some hit had one; kept in partial results and states only from the
    // formats that hold them.
    bool OfTimes = false;
};

std::span<const TFigure> RunFigures();
