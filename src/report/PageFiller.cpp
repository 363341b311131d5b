// The page filler of TReportBuild: a page template copied line by line, the placeholders
// of the page's sequence replaced in their order, and the page staged in the report folder
// with the build's other files.

#include "core/Errors.h"
#include "core/TextLineReader.h"
#include "report/ReportBuilder.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

constexpr std::size_t TemplateBlockSize = 64 * 1024;

bool IsSameFile(const std::string& a, const std::string& b) {
    std::error_code ignored;
    return std::filesystem::equivalent(a, b, ignored);
}

// The first occurrence of the placeholder in the line that owes no byte to an inserted
// value: a value cannot hold a placeholder of the template.
std::size_t FindPlaceholder(const std::string& line, std::string_view placeholder,
                            const TInsertedValues& inserted) {
    for (std::size_t at = line.find(placeholder); at != std::string::npos;
         at = line.find(placeholder, at + 1)) {
        const auto overlaps = [&](const std::pair<std::size_t, std::size_t>& value) {
            return at < value.second && value.first < at + placeholder.size();
        };
        if (std::none_of(inserted.begin(), inserted.end(), overlaps))
            return at;
    }
    return std::string::npos;
}

} // namespace

void TReportBuild::FillPage(int page, const std::string& fileName,
                            const TPlaceholderSequence& sequence) {
    page_ = page;
    StepIndex = 0;
    const std::string templatePath = templateFolder_ + fileName;
    std::error_code ignored;
    if (std::filesystem::status(templatePath, ignored).type() ==
        std::filesystem::file_type::not_found)
        return;

    TTextLineReader reader(templatePath, TemplateBlockSize);
    const std::string reportPath = reportFolder_ + PathSeparator + fileName;
    // The filled page in place of its own template would leave every later report without
    // its placeholders.
    if (IsSameFile(templatePath, reportPath))
        throw EInOutError("Cannot write file \"" + reportPath +
                          "\": the report folder is the template folder");

    std::string filled; // every line ends in CR LF

    const auto steps = static_cast<std::int32_t>(sequence.size());
    std::string_view read;
    while (reader.NextLine(read)) {
        std::string line(read);
        TInsertedValues inserted;
        Retest = true;
        while (Retest) {
            if (StepIndex == steps) {
                Retest = false;
                continue;
            }
            const TPlaceholder& next = sequence[static_cast<std::size_t>(StepIndex)];
            if (FindPlaceholder(line, next.Placeholder, inserted) != std::string::npos)
                line = ReplacePlaceholder(next.Placeholder, next.Value, std::move(line), inserted);
            else
                Retest = false;
        }
        filled += line;
        filled += "\r\n";
    }
    files_.Add(reportPath, std::move(filled));
}

std::string TReportBuild::ReplacePlaceholder(std::string_view placeholder, std::string_view value,
                                             std::string line, TInsertedValues& inserted) {
    const std::size_t at = FindPlaceholder(line, placeholder, inserted);
    if (at != std::string::npos) {
        line.replace(at, placeholder.size(), value);
        // The values after this one move with the line's text.
        for (auto& [begin, end] : inserted) {
            if (begin > at) {
                begin = begin - placeholder.size() + value.size();
                end = end - placeholder.size() + value.size();
            }
        }
        inserted.emplace_back(at, at + value.size());
    }
    ++StepIndex;
    if (progress_)
        progress_(ProgressFigure());
    Retest = true;
    return line;
}
