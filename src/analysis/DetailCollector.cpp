/*
 * Turns one parsed log line after another into totals and detail tables. CountLine reads a line's
 * values and hands them to CountValues, which updates the day, the hour and the smaller tables at
 * once and leaves the large tables one update behind. Flush applies what is held back and derives
 * the GET hits of pages, so the tables may be read after it and not before. The functions that
 * work once per distinct key (AddPerKeyTables) run on such flushed tables, before they are merged
 * into larger ones; CountAndCollectLine shows the whole sequence for a single line.
 */
#include "analysis/DetailCollector.h"

#include "analysis/Countries.h"
#include "analysis/Referrers.h"
#include "core/Counts.h"
#include "core/SameText.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

constexpr std::int64_t SecondsPerDay = 86400;
// Hits of visits gathered before they go to the table.
constexpr std::size_t VisitBatch = 4096;

// Rounds down where C++ division rounds towards zero, so times before 1970 fall on the right day:
// -1 / 86400 is 0 with remainder -1, the signs differ, and the day becomes -1, which leaves second
// 86399 of that day.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// The text of one quoted field starting at `pos` (which holds the opening quote): only an
// unescaped quote ends it, a backslash taking the character after it into the text. `pos`
// moves past the closing quote.
std::string_view QuotedField(std::string_view text, std::size_t& pos) {
    const std::size_t start = pos + 1;
    std::size_t end = text.find('"', start);
    while (end != std::string_view::npos && EscapedInQuotes(text, end))
        end = text.find('"', end + 1);
    // A field without a closing quote runs to the end of the text, and `pos` then stops at the end
    // too, so a later search from it finds nothing.
    if (end == std::string_view::npos)
        end = text.size();
    pos = std::min(end + 1, text.size());
    return text.substr(start, end - start);
}

// The traffic of each family of one family table, in the order in which the families came:
// a table is then looked up once a family rather than once an agent.
class TFamilySums {
  public:
    // A linear search, as the families are few. The names are kept as views, so their text must
    // last until AddTo.
    void Add(std::string_view family, const TTraffic& traffic) {
        for (auto& [name, sum] : sums_)
            if (name == family) {
                sum += traffic;
                return;
            }
        sums_.emplace_back(family, traffic);
    }
    void AddTo(TTrafficTable& table) const {
        for (const auto& [name, sum] : sums_)
            table.Add(name, sum);
    }

  private:
    std::vector<std::pair<std::string_view, TTraffic>> sums_;
};

} // namespace

// With `"-" "curl/8"` the first field ends at position 2 and leaves `pos` at 3; the next quote, at
// 4, opens the agent. The referrer "-" then becomes empty. Text without quotes gives two empty
// fields.
TRefererAgent ReadRefererAgent(std::string_view rest) {
    TRefererAgent result;
    std::size_t pos = rest.find('"');
    if (pos == std::string_view::npos)
        return result;
    result.Referrer = QuotedField(rest, pos);
    pos = rest.find('"', pos);
    if (pos != std::string_view::npos)
        result.Agent = QuotedField(rest, pos);
    if (result.Referrer == "-")
        result.Referrer = {};
    if (result.Agent == "-")
        result.Agent = {};
    return result;
}

std::string_view RequestPath(std::string_view target) {
    return target.substr(0, target.find('?'));
}

// A key that is too long, or comes when the places are taken, goes to the table on each of its
// lines, since Add never finds it among the kept ones. The sum is assigned, not added to, because
// a place may still hold a sum from before MoveToTable.
void TFewKeys::AddNew(std::string_view key, const TTraffic& delta, std::string& scratch) {
    if (size_ < Most && key.size() <= LongestKey) {
        keys_[size_] = std::string(key);
        sums_[size_++] = delta;
        return;
    }
    table_.Add(HeldKey(key, scratch), delta);
}

void TFewKeys::MoveToTable() {
    for (std::size_t i = 0; i < size_; ++i)
        table_.Add(keys_[i], sums_[i]);
    size_ = 0;
}

// `page` is a held key, so its text is taken out before the new key is built and held in turn. The
// result is good until the next call at most, which rewrites both buffers.
std::string_view TDetailCollector::PageMethodKey(std::string_view method, std::string_view page) {
    // Appended, not assigned: the assignment of the held-back keys stays inlined.
    pageMethodKey_.clear();
    pageMethodKey_.append(method).append(" ").append(HeldText(page));
    return HeldKey(pageMethodKey_, heldKey_);
}

// Works from the totals of the whole pages table, so the held-back path update must be applied
// first and the table must hold this collector's lines alone. A page with 10 hits, 3 of them by
// POST, gets 7 under GET; one without GET hits gets no entry.
void TDetailCollector::AddPageGets() {
    const bool others = !otherPageMethods_.empty();
    tables_.Paths[static_cast<std::size_t>(TFileKind::Page)].ForEach(
        [&](std::string_view page, TTraffic traffic) {
            if (const TTraffic* other = others ? otherPageMethods_.Find(page) : nullptr;
                other != nullptr) {
                traffic.Hits -= other->Hits;
                traffic.PageViews -= other->PageViews;
                traffic.Bytes -= other->Bytes;
            }
            if (traffic.Hits != 0)
                tables_.PageMethods.Add(PageMethodKey("GET", page), traffic);
        });
    otherPageMethods_.Clear();
    // Keeps a second Flush, such as the destructor's, from adding the same GET hits again.
    pageLines_ = false;
}

void TDetailCollector::Apply(TDeferred& deferred) {
    if (deferred.Table != nullptr)
        deferred.Table->Add(deferred.Key, deferred.Hash, deferred.Delta);
    deferred.Table = nullptr;
}

// There is room for one update, so the earlier one is applied first. The key is copied because it
// often lies in heldKey_, which the next HeldKey call may overwrite.
void TDetailCollector::Defer(TDeferred& deferred, TTrafficTable& table, std::string_view key,
                             const TTraffic& delta) {
    Apply(deferred);
    deferred.Table = &table;
    deferred.Key.assign(key);
    deferred.Hash = TTrafficTable::HashOf(key);
    deferred.Delta = delta;
    table.Prefetch(deferred.Hash);
}

void AddAgentFamilies(TDetailTables& tables) {
    TFamilySums browsers;
    TFamilySums systems;
    TFamilySums robots;
    tables.Agents.ForEach([&](std::string_view agent, const TTraffic& traffic) {
        const std::string_view text = HeldText(agent);
        const TAgentFamily family = ClassifyAgent(text);
        // A robot counts under its own family alone, so the browser and system tables leave its
        // traffic out.
        if (!family.Robot.empty()) {
            robots.Add(family.Robot, traffic);
        } else {
            browsers.Add(family.Browser, traffic);
            systems.Add(family.System, traffic);
            const TAgentVersions versions = AgentVersions(text, family);
            tables.BrowserVersions.Add(versions.Browser, traffic);
            tables.SystemVersions.Add(versions.System, traffic);
        }
    });
    browsers.AddTo(tables.Browsers);
    systems.AddTo(tables.Systems);
    robots.AddTo(tables.Robots);
}

void TDetailCollector::Flush() {
    // Comes before AddPageGets, which would otherwise miss the last line's path.
    for (TDeferred* deferred : {&host_, &path_, &notFound_, &referrer_, &agent_})
        Apply(*deferred);
    if (pageLines_)
        AddPageGets();
    methods_.MoveToTable();
    protocols_.MoveToTable();
    if (!holdsBack_)
        hits_.MoveTo(tables_.Visits, visitGap_);
}

TLineRead TDetailCollector::CountLine(TAnalysisStruct& info, const TSplitLine& split) {
    TLineValues values;
    if (const TLineRead read = ReadLineValues(info, split.Fields, values);
        read != TLineRead::Counted)
        return read;
    CountValues(info, split, values);
    return TLineRead::Counted;
}

void TDetailCollector::CountValues(TAnalysisStruct& info, const TSplitLine& split,
                                   const TLineValues& values) {
    const TLogLineView& line = split.Fields;
    CountHit(info, values);
    const std::int64_t seconds = values.Seconds;
    const std::int64_t day = FloorDiv(seconds, SecondsPerDay);
    // Day 0 is a real day, so the null pointer, not day_, tells that no entry is cached yet.
    if (dayEntry_ == nullptr || day != day_) {
        day_ = day;
        dayEntry_ = &tables_.Days[day];
    }
    AddCount(dayEntry_->Hits, 1, TrafficHits);
    // The seconds left within the day are 0 to 86399, which gives hours 0 to 23: second 90061 is
    // day 1, 3661 seconds in, hour 1.
    AddCount(tables_.Hours[static_cast<std::size_t>((seconds - day * SecondsPerDay) / 3600)], 1,
             HourHits);
    const TRefererAgent quoted = split.Rest.empty() ? split.Named : ReadRefererAgent(split.Rest);
    if (!quoted.Referrer.empty())
        Defer(referrer_, tables_.Referrers, HeldKey(quoted.Referrer, heldKey_), {1, 0, 0});
    if (!quoted.Agent.empty())
        Defer(agent_, tables_.Agents, HeldKey(quoted.Agent, heldKey_), {1, 0, 0});

    const TFileKind kind = CountTransfer(info, line, values);
    const std::int64_t page = kind == TFileKind::Page;
    // Has to precede hits_.Add, which takes the key and hash of this host from host_, as it takes
    // the page's from path_.
    Defer(host_, tables_.Hosts, HeldKey(split.Host, heldKey_), {1, page, values.Bytes});
    AddCount(dayEntry_->PageViews, page, TrafficPageViews);
    AddCount(dayEntry_->Bytes, values.Bytes, TrafficBytes);
    tables_.Statuses.Add(HeldKey(line.Status, heldKey_), {1, 0, values.Bytes});
    const std::string_view path = RequestPath(line.Target);
    Defer(path_, tables_.Paths[static_cast<std::size_t>(kind)], HeldKey(path, heldKey_),
          {1, page, values.Bytes});
    // A page view's page is held as the pages table holds it.
    hits_.Add(host_.Key, host_.Hash, seconds,
              page != 0 ? std::optional(TPageView{path_.Key, path_.Hash}) : std::nullopt);
    // Remembered because Flush moves the last hits without having `info`.
    visitGap_ = VisitGapSeconds(info.SessionMinutes);
    if (!holdsBack_ && hits_.size() == VisitBatch)
        hits_.MoveTo(tables_.Visits, visitGap_);
    if (line.Status == "404")
        Defer(notFound_, tables_.NotFound, path_.Key, {1, 0, 0});
    const TTraffic traffic{1, page, values.Bytes};
    const std::string_view method = split.Method.empty() ? NoRequestPart : split.Method;
    methods_.Add(method, traffic, heldKey_);
    protocols_.Add(split.Protocol.empty() ? NoRequestPart : split.Protocol, traffic, heldKey_);
    pageLines_ |= page != 0;
    // GET is left out here, since AddPageGets finds it by subtraction; the other methods are added
    // both to the result and to what is subtracted.
    if (page != 0 && method != "GET") {
        tables_.PageMethods.Add(PageMethodKey(method, path_.Key), traffic);
        otherPageMethods_.Add(path_.Key, traffic);
    }
    if (!split.User.empty() && split.User != "-")
        tables_.Users.Add(HeldKey(split.User, heldKey_), traffic);
    if (split.ResponseTime) [[unlikely]]
        CountTime(info, *split.ResponseTime, kind);
    if (!split.VirtualHost.empty())
        tables_.VirtualHosts.Add(HeldKey(split.VirtualHost, heldKey_), {1, page, values.Bytes});
}

void TDetailCollector::CountTime(TAnalysisStruct& info, std::chrono::microseconds time,
                                 TFileKind kind) {
    CountResponseTime(info, time);
    // A time is stored as traffic: one hit, with the microseconds in both other fields, so 1500
    // gives {1, 1500, 1500}. AvgMicroseconds divides Bytes by Hits and caps the result at
    // PageViews.
    if (kind == TFileKind::Page)
        tables_.PageTimes.Add(path_.Key, path_.Hash, {1, time.count(), time.count()});
}

// Goes through the whole agents, hosts and referrers tables, so a second run over the same tables
// would count their traffic twice.
void AddPerKeyTables(TDetailTables& tables) {
    AddAgentFamilies(tables);
    AddHostCountries(tables);
    AddReferringSites(tables);
}

TLineRead CountAndCollectLine(TAnalysisStruct& info, TDetailTables& tables,
                              const TLogLineView& line, const TLineDetails& details) {
    TSplitLine split;
    split.Fields = line;
    split.Host = details.Host;
    split.VirtualHost = details.VirtualHost;
    split.Rest = details.Rest;
    split.Named = details.Named;
    split.ResponseTime = details.ResponseTime;
    TDetailTables gathered;
    TVisitHits hits;
    // The temporary collector is destroyed at the end of this statement, and its destructor
    // flushes, so `gathered` is whole for the next call. A line that is refused leaves it empty,
    // and the merge adds nothing.
    const TLineRead read = TDetailCollector(gathered, &hits).CountLine(info, split);
    AddPerKeyTables(gathered);
    const std::int64_t gap = VisitGapSeconds(info.SessionMinutes);
    tables.Merge(gathered, gap);
    // The hit was held back so that it joins the visits already in `tables` directly.
    hits.MoveTo(tables.Visits, gap);
    return read;
}
