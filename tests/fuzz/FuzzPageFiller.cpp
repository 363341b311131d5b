// The page filler on any template bytes and any placeholders and values: the page is the
// template's lines, each ended by CR LF, with the sequence's placeholders replaced in their
// order, each at its first place in the line where its turn comes; the progress figure
// only climbs and stays within 0 to 100.

#include "FuzzSupport.h"

#include "report/ReportBuilder.h"
#include "support/TestFiles.h"

#include <filesystem>

namespace {

// The page as the filling rules make it, from the template's text.
std::string ExpectedPage(std::string_view text, const TPlaceholderSequence& sequence) {
    std::string page;
    std::size_t step = 0;
    std::size_t pos = 0;
    for (;;) {
        while (pos < text.size() && static_cast<unsigned char>(text[pos]) <= 32 && text[pos] != 26)
            ++pos;
        if (pos == text.size() || text[pos] == 26)
            return page;
        std::string line;
        for (; pos < text.size() && text[pos] != '\n'; ++pos)
            if (text[pos] != '\r')
                line += text[pos];
        for (std::size_t at; step < sequence.size() &&
                             (at = line.find(sequence[step].Placeholder)) != std::string::npos;
             ++step)
            line.replace(at, sequence[step].Placeholder.size(), sequence[step].Value);
        page += line + "\r\n";
    }
}

} // namespace

void FuzzPageFiller(std::string_view input) {
    TFuzzInput pieces(input);
    TPlaceholderSequence sequence(pieces.Byte() % 8);
    for (TPlaceholder& entry : sequence) {
        entry.Placeholder = pieces.Field();
        entry.Value = pieces.Field();
    }
    const std::string_view text = pieces.Rest();
    WriteFuzzFile("r01.htm", text);
    const std::string report = FuzzFolder() + "/report";
    std::filesystem::create_directory(report);

    std::vector<std::int32_t> figures;
    TAnalysisStruct info;
    TReportBuild build(FuzzFolder() + "/", report, info, "",
                       [&](std::int32_t percent) { figures.push_back(percent); });
    build.FillPage(1, "r01.htm", sequence);
    build.Commit();

    FuzzCheck(ReadWholeFile(report + "/r01.htm") == ExpectedPage(text, sequence),
              "the page follows the filling rules");
    FuzzCheck(figures.size() == static_cast<std::size_t>(build.StepIndex),
              "one progress figure a step");
    for (std::size_t i = 0; i < figures.size(); ++i)
        FuzzCheck(figures[i] >= (i == 0 ? 0 : figures[i - 1]) && figures[i] <= 100,
                  "the progress figure climbs within 0 to 100");
}
