// The page filler of TReportBuild: a page template copied line by line, the placeholders
// of the page's sequence replaced in their order, and the page written to the report folder
// whole, replacing the older page only once it is complete.

#include "core/Errors.h"
#include "core/ReplaceFile.h"
#include "core/TextLineReader.h"
#include "report/ReportBuilder.h"

#include <filesystem>
#include <system_error>

namespace {

constexpr std::size_t TemplateBlockSize = 64 * 1024;

bool IsSameFile(const std::string& a, const std::string& b) {
    std::error_code ignored;
    return std::filesystem::equivalent(a, b, ignored);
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
        // The search goes on after an inserted value, so that a value cannot hold a later
        // placeholder.
        std::size_t from = 0;
        Retest = true;
        while (Retest) {
            if (StepIndex == steps) {
                Retest = false;
                continue;
            }
            const TPlaceholder& next = sequence[static_cast<std::size_t>(StepIndex)];
            if (line.find(next.Placeholder, from) != std::string::npos)
                line = ReplacePlaceholder(next.Placeholder, next.Value, std::move(line), from);
            else
                Retest = false;
        }
        filled += line;
        filled += "\r\n";
    }
    ReplaceFileContent(reportPath, filled);
}

std::string TReportBuild::ReplacePlaceholder(std::string_view placeholder, std::string_view value,
                                             std::string line, std::size_t& from) {
    const std::size_t at = line.find(placeholder, from);
    if (at != std::string::npos) {
        line.replace(at, placeholder.size(), value);
        from = at + value.size();
    }
    ++StepIndex;
    if (progress_)
        progress_(ProgressFigure());
    Retest = true;
    return line;
}
