// The page filler of TReportBuild: a page template copied line by line to the report
// folder, the placeholders of the page's sequence replaced in their order.

#include "core/Errors.h"
#include "core/TextLineReader.h"
#include "report/ReportBuilder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

constexpr std::size_t TemplateBlockSize = 64 * 1024;

// A report page being written; every line ends in CR LF.
class TPageWriter {
  public:
    explicit TPageWriter(std::string path) : path_(std::move(path)) {
        file_ = std::fopen(path_.c_str(), "wb");
        if (file_ == nullptr)
            throw EInOutError("Cannot create file \"" + path_ + "\": " + std::strerror(errno));
    }
    ~TPageWriter() {
        if (file_ != nullptr)
            std::fclose(file_);
    }
    TPageWriter(const TPageWriter&) = delete;
    TPageWriter& operator=(const TPageWriter&) = delete;

    void WriteLine(std::string_view line) {
        if (std::fwrite(line.data(), 1, line.size(), file_) != line.size() ||
            std::fwrite("\r\n", 1, 2, file_) != 2)
            Fail();
    }

    void Close() {
        std::FILE* file = file_;
        file_ = nullptr;
        if (std::fclose(file) != 0)
            Fail();
    }

  private:
    [[noreturn]] void Fail() const {
        throw EInOutError("Write error on file \"" + path_ + "\": " + std::strerror(errno));
    }

    std::string path_;
    std::FILE* file_ = nullptr;
};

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
    // Writing the page over its own template would empty the template before it is read,
    // and every later report would lose its placeholders.
    if (IsSameFile(templatePath, reportPath))
        throw EInOutError("Cannot create file \"" + reportPath +
                          "\": the report folder is the template folder");
    TPageWriter writer(reportPath);

    const auto steps = static_cast<std::int32_t>(sequence.size());
    std::string_view read;
    while (reader.NextLine(read)) {
        std::string line(read);
        Retest = true;
        while (Retest) {
            if (StepIndex == steps) {
                Retest = false;
                continue;
            }
            const TPlaceholder& next = sequence[static_cast<std::size_t>(StepIndex)];
            if (line.find(next.Placeholder) != std::string::npos)
                line = ReplacePlaceholder(next.Placeholder, next.Value, std::move(line));
            else
                Retest = false;
        }
        writer.WriteLine(line);
    }
    writer.Close();
}

std::string TReportBuild::ReplacePlaceholder(std::string_view placeholder, std::string_view value,
                                             std::string line) {
    const std::size_t at = line.find(placeholder);
    if (at != std::string::npos)
        line.replace(at, placeholder.size(), value);
    ++StepIndex;
    if (progress_)
        progress_(ProgressFigure());
    Retest = true;
    return line;
}
