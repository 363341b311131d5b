#pragma once
// The traffic and visits of the days of the week and of the months, worked out from the
// tables' days and the visits that began on each: whatever holds the days (a partial result,
// a state) holds them, and they merge as the days do.

#include "analysis/DetailTables.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct TPeriodTraffic {
    TTraffic Traffic;
    std::int64_t Visits = 0; // that began in the period
};

inline constexpr std::array<std::string_view, 7> WeekdayNames = {
    "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};

// The day of the week of a day number (days since 30 December 1899, a Saturday), Monday 0.
int WeekdayOf(std::int64_t day);

using TNamedPeriod = std::pair<std::string, TPeriodTraffic>;

// Each day with hits, the earliest first, named YYYY-MM-DD.
std::vector<TNamedPeriod> DayTraffic(const TDetailTables& tables);
// Each day of the week, Monday first, its traffic summed over the days of the tables.
std::array<TPeriodTraffic, 7> WeekdayTraffic(const TDetailTables& tables);
// Each month with hits, the earliest first, named YYYY-MM.
std::vector<TNamedPeriod> MonthTraffic(const TDetailTables& tables);
