#include "analysis/AgentFamilies.h"

#include "core/SameText.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace {

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// Where `part` begins in `text`, each place it stands.
void FindEvery(std::string_view text, std::string_view part, std::vector<std::size_t>& places) {
    places.clear();
    for (std::size_t at = text.find(part); at != std::string_view::npos;
         at = text.find(part, at + part.size()))
        places.push_back(at);
}

// Whether `head` ends at one of `places` in `text`.
bool EndsAtOne(std::string_view text, std::string_view head,
               const std::vector<std::size_t>& places) {
    for (const std::size_t at : places)
        if (at >= head.size() && text.substr(at - head.size(), head.size()) == head)
            return true;
    return false;
}

// The name of the first marker `text` holds; "Other" when it holds none.
template <std::size_t N>
std::string_view FirstMarked(std::string_view text,
                             const std::pair<std::string_view, std::string_view> (&markers)[N]) {
    for (const auto& [marker, name] : markers)
        if (Contains(text, marker))
            return name;
    return "Other";
}

} // namespace

TAgentFamily ClassifyAgent(std::string_view agent) {
    TAgentFamily family;
    if (agent.empty())
        return family;
    // Each robot's marker is a head and a tail: most end in "bot" or "spider", which are
    // looked for once, the heads then checked where they stand. The first marker held wins.
    struct TRobot {
        std::string_view Head;
        std::string_view Tail;
        std::string_view Name;
    };
    static constexpr TRobot robots[] = {
        {"google", "bot", "Googlebot"},     {"bing", "bot", "Bingbot"},
        {"yandex", "", "YandexBot"},        {"baidu", "spider", "Baiduspider"},
        {"duckduck", "bot", "DuckDuckBot"}, {"slurp", "", "Yahoo! Slurp"},
        {"apple", "bot", "Applebot"},       {"ahrefs", "bot", "AhrefsBot"},
        {"semrush", "bot", "SemrushBot"},   {"facebookexternalhit", "", "Facebook"},
        {"", "bot", "Other robot"},         {"crawl", "", "Other robot"},
        {"", "spider", "Other robot"}};
    // Folded once, the robots' markers are found as plain text: an agent is looked at for
    // each hit of a flood of distinct agents.
    thread_local std::string folded;
    folded.assign(agent);
    std::ranges::transform(folded, folded.begin(), FoldLetter);
    thread_local std::vector<std::size_t> bots;
    thread_local std::vector<std::size_t> spiders;
    FindEvery(folded, "bot", bots);
    FindEvery(folded, "spider", spiders);
    for (const TRobot& robot : robots) {
        const bool held = robot.Tail.empty()
                              ? Contains(folded, robot.Head)
                              : EndsAtOne(folded, robot.Head, robot.Tail == "bot" ? bots : spiders);
        if (held) {
            family.Robot = robot.Name;
            return family;
        }
    }
    // Order matters: Edge and Opera also say Chrome, Chrome also says Safari.
    static constexpr std::pair<std::string_view, std::string_view> browsers[] = {
        {"Edg", "Edge"},
        {"OPR/", "Opera"},
        {"Opera", "Opera"},
        {"Firefox/", "Firefox"},
        {"Chrome/", "Chrome"},
        {"CriOS/", "Chrome"},
        {"Safari/", "Safari"},
        {"MSIE", "Internet Explorer"},
        {"Trident/", "Internet Explorer"},
        {"curl/", "curl"},
        {"Wget/", "Wget"},
        {"python", "Python"},
        {"Java/", "Java"},
        {"Mozilla/", "Other Mozilla"}};
    family.Browser = FirstMarked(agent, browsers);
    static constexpr std::pair<std::string_view, std::string_view> systems[] = {
        {"Windows Phone", "Windows Phone"},
        {"Windows", "Windows"},
        {"Win98", "Windows"},
        {"Win95", "Windows"},
        {"iPhone", "iOS"},
        {"iPad", "iOS"},
        {"Android", "Android"},
        {"CrOS", "Chrome OS"},
        {"Mac OS X", "macOS"},
        {"Macintosh", "macOS"},
        {"Linux", "Linux"},
        {"BSD", "BSD"}};
    family.System = FirstMarked(agent, systems);
    return family;
}
