/*
 * Builds the help text in two passes: the options are first gathered into pairs of heading and
 * description, then printed in two columns between the App's description and its footer. Gathering
 * first lets an option without a description still extend the heading before it.
 */
#include "cli/HelpLayout.h"

#include <cstddef>
#include <sstream>
#include <utility>
#include <vector>

namespace {

// The column where descriptions begin; a heading that leaves no blank before it stands on a
// line of its own.
constexpr std::size_t DescriptionColumn = 14;
constexpr std::size_t HeadingIndent = 2;

// "-h, --help", "--timeout SECONDS".
std::string Heading(const CLI::Option& option) {
    std::string heading;
    const auto name = [&](const std::string& dashes, const std::string& text) {
        heading += (heading.empty() ? "" : ", ") + dashes + text;
    };
    for (const std::string& text : option.get_snames())
        name("-", text);
    for (const std::string& text : option.get_lnames())
        name("--", text);
    // A flag takes no value, so its heading ends with its names.
    if (option.get_items_expected_max() != 0)
        heading += " " + option.get_type_name();
    return heading;
}

} // namespace

std::string THelpLayout::make_help(const CLI::App* app, std::string, CLI::AppFormatMode) const {
    // Each entry's heading and description.
    std::vector<std::pair<std::string, std::string>> entries;
    for (const CLI::Option* option : app->get_options()) {
        if (option->get_positional())
            continue;
        // The first entry is added even without a description, as there is none before it to
        // extend.
        if (option->has_description() || entries.empty())
            entries.emplace_back(Heading(*option), option->get_description());
        else
            entries.back().first += ", " + Heading(*option);
    }
    std::ostringstream help;
    help << app->get_description() << '\n';
    const std::string indent(DescriptionColumn, ' ');
    for (const auto& [heading, description] : entries) {
        help << std::string(HeadingIndent, ' ') << heading;
        // "-h, --help" ends at column 12 and is padded with two blanks; "--timeout SECONDS" would
        // end at 19, so its description starts on the next line.
        if (HeadingIndent + heading.size() < DescriptionColumn)
            help << std::string(DescriptionColumn - HeadingIndent - heading.size(), ' ');
        else
            help << '\n' << indent;
        std::istringstream lines(description);
        bool first = true;
        // The first line already stands at the description column, so only the later ones are
        // indented.
        for (std::string line; std::getline(lines, line); first = false)
            help << (first ? "" : indent) << line << '\n';
    }
    help << '\n' << app->get_footer();
    return help.str();
}
