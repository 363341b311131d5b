/*
 * Sums the daily traffic and visits of the detail tables by weekday, by day and by month.
 * ForEachDay joins each day's traffic with the visits begun on it, and the weekday and day views
 * are built straight from that; the month view folds the day view, so it relies on the days coming
 * in order.
 */
#include "analysis/Calendar.h"

#include "core/DateTime.h"

#include <map>

// Gives 0 for Monday to 6 for Sunday: day 2 gives 0. In C++ the remainder of a negative number is
// negative, so day -6 gives -1, which the correction turns into 6.
int WeekdayOf(std::int64_t day) {
    const std::int64_t sinceMonday = (day + 5) % 7;
    return static_cast<int>(sinceMonday < 0 ? sinceMonday + 7 : sinceMonday);
}

namespace {

// `visit(day, traffic, visits)` for each day of the tables, in order.
template <typename TVisit> void ForEachDay(const TDetailTables& tables, TVisit visit) {
    const std::map<std::int64_t, std::int64_t> visits = tables.VisitsPerDay();
    for (const auto& [day, traffic] : tables.Days) {
        const auto began = visits.find(day);
        visit(day, traffic, began == visits.end() ? std::int64_t{0} : began->second);
    }
}

void Add(TPeriodTraffic& period, const TTraffic& traffic, std::int64_t visits) {
    period.Traffic += traffic;
    period.Visits += visits; // never more than the hits, which are checked
}

} // namespace

std::array<TPeriodTraffic, 7> WeekdayTraffic(const TDetailTables& tables) {
    std::array<TPeriodTraffic, 7> weekdays{};
    ForEachDay(tables, [&](std::int64_t day, const TTraffic& traffic, std::int64_t visits) {
        Add(weekdays[static_cast<std::size_t>(WeekdayOf(day))], traffic, visits);
    });
    return weekdays;
}

std::vector<TNamedPeriod> DayTraffic(const TDetailTables& tables) {
    std::vector<TNamedPeriod> days;
    days.reserve(tables.Days.size());
    ForEachDay(tables, [&](std::int64_t day, const TTraffic& traffic, std::int64_t visits) {
        days.emplace_back(IsoDate(static_cast<TDateTime>(day)), TPeriodTraffic{traffic, visits});
    });
    return days;
}

std::vector<TNamedPeriod> MonthTraffic(const TDetailTables& tables) {
    std::vector<TNamedPeriod> months;
    // YYYY-MM of YYYY-MM-DD: the days come in order, so a month's follow each other.
    for (auto& [date, period] : DayTraffic(tables)) {
        date.resize(date.size() - 3);
        // Only the last month is compared, so days out of order would give a month twice. Months
        // without days get no entry.
        if (months.empty() || months.back().first != date)
            months.emplace_back(std::move(date), TPeriodTraffic{});
        Add(months.back().second, period.Traffic, period.Visits);
    }
    return months;
}
