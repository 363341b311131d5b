#include "analysis/AgentFamilies.h"

#include "core/SameText.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>

namespace {

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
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
    static constexpr std::pair<std::string_view, std::string_view> robots[] = {
        {"googlebot", "Googlebot"},     {"bingbot", "Bingbot"},
        {"yandex", "YandexBot"},        {"baiduspider", "Baiduspider"},
        {"duckduckbot", "DuckDuckBot"}, {"slurp", "Yahoo! Slurp"},
        {"applebot", "Applebot"},       {"ahrefsbot", "AhrefsBot"},
        {"semrushbot", "SemrushBot"},   {"facebookexternalhit", "Facebook"},
        {"bot", "Other robot"},         {"crawl", "Other robot"},
        {"spider", "Other robot"}};
    // Folded once, the robots' markers are found as plain text: an agent is looked at for
    // each hit of a flood of distinct agents.
    thread_local std::string folded;
    folded.assign(agent);
    std::ranges::transform(folded, folded.begin(), FoldLetter);
    for (const auto& [marker, name] : robots)
        if (Contains(folded, marker)) {
            family.Robot = name;
            return family;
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
