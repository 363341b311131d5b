// The whole report build: assets, pages, failures, progress, and a real log through the
// shipped templates.

#include "analysis/DetailTables.h"
#include "analysis/LogReader.h"
#include "analysis/Statistics.h"
#include "core/Errors.h"
#include "report/ReportBuilder.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// The templates as they ship, from the source tree.
const std::string ShippedTemplates = QUORVANE_TEMPLATES;

// The template folder goes to TReportBuild with its final slash, the form in which a file name can
// be added to it as plain text; the report folder is passed without one.
std::string Slash(const TTempDir& dir) {
    return dir.Path().string() + "/";
}

TEST(ReportBuildTest, CopiesEveryAssetByteForByteWithoutReplacing) {
    TTempDir templates;
    TTempDir report;
    // The text holds what page filling would change: a lone \n, which comes out of a page as \r\n,
    // and /DOMAIN_NAME/, for which info has a value. An asset that went through that path would
    // fail the comparison.
    for (const TReportAsset& asset : ReportAssets)
        templates.Write(asset.Source,
                        std::string("\n  ") + asset.Source + " /DOMAIN_NAME/ /ProductURL/\r\n\x1a");
    report.Write("leftmenu.htm", "from an earlier report");
    TAnalysisStruct info;
    info.DomainName = "example.org";

    TReportBuild(Slash(templates), report.Path().string(), info, "https://home.example/").Run();

    for (const TReportAsset& asset : ReportAssets)
        EXPECT_EQ(ReadWholeFile(report.Path() / asset.Target),
                  ReadWholeFile(templates.Path() / asset.Source))
            << asset.Target;
    EXPECT_EQ(ReadWholeFile(report.Path() / "index.htm"),
              ReadWholeFile(templates.Path() / "r00.htm"));
    EXPECT_FALSE(fs::exists(report.Path() / "r00.htm"));
    for (int page = 1; page <= ReportPageCount; ++page)
        EXPECT_FALSE(fs::exists(report.Path() / ReportPageFileName(page)));
}

// Page 3 has an older copy in the report and page 5 has none, so the two show that a skipped page
// is neither deleted nor created. The assets are missing here as well, which does not stop Run
// either.
TEST(ReportBuildTest, MissingTemplateSkipsItsPageAndTheNextPagesAreBuilt) {
    TTempDir templates;
    TTempDir report;
    for (int page = 1; page <= ReportPageCount; ++page)
        if (page != 3 && page != 5)
            templates.Write(ReportPageFileName(page),
                            "<p>page " + std::to_string(page) + " /DOMAIN_NAME/</p>\n");
    report.Write("r03.htm", "from an earlier report");
    TAnalysisStruct info;
    info.DomainName = "example.org";

    TReportBuild(Slash(templates), report.Path().string(), info, "").Run();

    EXPECT_EQ(ReadWholeFile(report.Path() / "r03.htm"), "from an earlier report");
    EXPECT_FALSE(fs::exists(report.Path() / "r05.htm"));
    for (int page : {1, 2, 4, 6, 7, 8, 9})
        EXPECT_EQ(ReadWholeFile(report.Path() / ReportPageFileName(page)),
                  "<p>page " + std::to_string(page) + " example.org</p>\r\n");
}

TEST(ReportBuildTest, MissingReportFolderStopsTheBuildAndCreatesNothing) {
    TTempDir templates;
    TTempDir parent;
    templates.Write("r00.htm", "start");
    templates.Write("r02.htm", "page 2");
    // The folder is named inside an empty one, so that the check at the end finds a created folder
    // as well as a stray file beside it.
    const fs::path missing = parent.Path() / "report";
    TAnalysisStruct info;

    TReportBuild build(Slash(templates), missing.string(), info, "");
    try {
        build.Run();
        FAIL() << "the build went through";
    } catch (const EInOutError& error) {
        const std::string text = error.what();
        // The first file it writes: the start page, an asset.
        EXPECT_NE(text.find((missing / "index.htm").string()), std::string::npos) << text;
        EXPECT_NE(text.find(std::strerror(ENOENT)), std::string::npos) << text;
    }
    EXPECT_TRUE(fs::is_empty(parent.Path()));
}

// A page of an older report in the way: a folder, or a read-only page (refused to root
// too). The build stops with the page and the reason named, and the older report stays
// whole: no page of it is replaced, and nothing is left beside it.
TEST(ReportBuildTest, PageThatCannotBeWrittenStopsTheBuild) {
    struct Case {
        const char* name;
        bool folder;
        int error;
    };
    const Case cases[] = {{"folder", true, EISDIR}, {"read-only page", false, EACCES}};
    for (const Case& c : cases) {
        TTempDir templates;
        TTempDir report;
        for (int page = 1; page <= ReportPageCount; ++page) {
            templates.Write(ReportPageFileName(page), "page");
            if (page != 4)
                report.Write(ReportPageFileName(page), "from an earlier report");
        }
        const fs::path blocked = report.Path() / "r04.htm";
        if (c.folder) {
            fs::create_directory(blocked);
        } else {
            // The file is written first and made read-only afterwards; in the other order the
            // test's own write could be refused.
            report.Write("r04.htm", "from an earlier report");
            fs::permissions(blocked, fs::perms(0444));
        }
        TAnalysisStruct info;

        TReportBuild build(Slash(templates), report.Path().string(), info, "");
        try {
            build.Run();
            // ADD_FAILURE records the failure and goes on, where FAIL would return from the test
            // and leave out the second case.
            ADD_FAILURE() << c.name << ": the build went through";
        } catch (const EInOutError& error) {
            EXPECT_EQ(error.what(),
                      "Cannot write file \"" + blocked.string() + "\": " + std::strerror(c.error))
                << c.name;
        }
        // Pages 1 to 3 come before the obstacle, so their old text shows that the build does not
        // replace files as it goes. In the folder case r04.htm is a directory and has no text to
        // compare.
        for (int page = 1; page <= ReportPageCount; ++page)
            if (page != 4 || !c.folder) {
                EXPECT_EQ(ReadWholeFile(report.Path() / ReportPageFileName(page)),
                          "from an earlier report")
                    << c.name << " " << page;
            }
        // Eight older pages and the obstacle make nine entries; a tenth would be a file that the
        // stopped build left behind.
        EXPECT_EQ(std::distance(fs::directory_iterator(report.Path()), fs::directory_iterator()), 9)
            << c.name << ": r01.htm to r09.htm and nothing else";
    }
}

// The page r01.htm would be written over the template it is made from, so Run has to throw before
// that. A filled page would hold example.org and \r\n, which the last check would notice.
TEST(ReportBuildTest, ReportFolderThatIsTheTemplateFolderLeavesTheTemplatesWhole) {
    TTempDir folder;
    folder.Write("r01.htm", "/DOMAIN_NAME/\n");
    TAnalysisStruct info;
    info.DomainName = "example.org";

    TReportBuild build(Slash(folder), folder.Path().string(), info, "");
    EXPECT_THROW(build.Run(), EInOutError);
    EXPECT_EQ(ReadWholeFile(folder.Path() / "r01.htm"), "/DOMAIN_NAME/\n");
}

TEST(ReportBuildTest, ProgressClimbsToOneHundredOverTheWholeBuild) {
    TTempDir report;
    TAnalysisStruct info;
    std::vector<std::int32_t> figures;
    TReportBuild build(ShippedTemplates, report.Path().string(), info, "",
                       [&](std::int32_t percent) { figures.push_back(percent); });
    EXPECT_EQ(build.TotalSteps, 84);

    build.Run();

    ASSERT_EQ(figures.size(), 84u);
    EXPECT_EQ(figures.front(), 1);
    EXPECT_EQ(figures[35], 43); // the summary page done: 36 of 84 steps
    EXPECT_EQ(figures.back(), 100);
    EXPECT_TRUE(std::is_sorted(figures.begin(), figures.end()));
}

// The figure is the share of steps done, rounded half up. The rows are steps where rounding
// and cutting off differ (3 of 84 steps are 3.57 %), and, in a build whose budgets add up
// to an even total, the half-way points (1 of 8 steps is 12.5 %), where rounding half up
// and half to even differ too.
TEST(ReportBuildTest, ProgressFigureRoundsHalfUp) {
    struct TFigureCase {
        std::int32_t Step; // 1 for the first step
        std::int32_t Figure;
    };
    TTempDir report;
    TAnalysisStruct info;
    std::vector<std::int32_t> figures;
    TReportBuild whole(ShippedTemplates, report.Path().string(), info, "",
                       [&](std::int32_t percent) { figures.push_back(percent); });
    whole.Run();
    ASSERT_EQ(figures.size(), 84u);
    // Cut off instead of rounded, these figures would be one lower: step 35 is 41.67 %, so 42 and
    // not 41, and step 83 is 98.81 %, so 99 and not 98.
    const TFigureCase ofWholeBuild[] = {{3, 4}, {5, 6}, {35, 42}, {40, 48}, {71, 85}, {83, 99}};
    for (const TFigureCase& c : ofWholeBuild)
        EXPECT_EQ(figures[static_cast<std::size_t>(c.Step - 1)], c.Figure) << "step " << c.Step;

    TTempDir templates;
    templates.Write("page.htm", "/1/\n/2/\n/3/\n/4/\n/5/\n/6/\n/7/\n/8/\n");
    TPlaceholderSequence sequence;
    for (int i = 1; i <= 8; ++i)
        sequence.push_back({"/" + std::to_string(i) + "/", "x"});
    // Both builds report into the same vector; without this the 84 figures of the first would
    // stand before the eight of the second.
    figures.clear();
    TReportBuild eight(Slash(templates), report.Path().string(), info, "",
                       [&](std::int32_t percent) { figures.push_back(percent); });
    // The budgets are replaced after construction and before the fill: page 1 gets 8 steps, one
    // for each placeholder, the rest get none, and TotalSteps has to be set to the same sum, since
    // the figure is a share of it.
    eight.PageSteps.fill(0);
    eight.PageSteps[1] = 8;
    eight.TotalSteps = 8;
    eight.FillPage(1, "page.htm", sequence);
    // The odd steps fall on halves: 12.5, 37.5, 62.5 and 87.5 become 13, 38, 63 and 88, where half
    // to even would give 12 and 62 for the first and third.
    EXPECT_EQ(figures, (std::vector<std::int32_t>{13, 25, 38, 50, 63, 75, 88, 100}));
}

// Every shipped page template holds every placeholder of its sequence, in order and
// once, and every asset is there: a template edit cannot silently break the report.
TEST(ReportBuildTest, ShippedTemplatesKeepTheContract) {
    for (const TReportAsset& asset : ReportAssets)
        EXPECT_TRUE(fs::is_regular_file(ShippedTemplates + asset.Source)) << asset.Source;

    TTempDir report;
    TAnalysisStruct info;
    TReportBuild build(ShippedTemplates, report.Path().string(), info, "");
    for (int page = 1; page <= ReportPageCount; ++page) {
        TPlaceholderSequence sequence =
            page == 1 ? SummarySequence(info, "") : DetailSequence(info, "");
        // Numbered values can be told apart in the filled page, and the closing braces keep value
        // 1 from being found inside value 10.
        for (std::size_t i = 0; i < sequence.size(); ++i)
            sequence[i].Value = "{{value " + std::to_string(i) + "}}";
        const std::string name = ReportPageFileName(page);

        build.FillPage(page, name, sequence);
        build.Commit();

        // StepIndex has to match the budget of this page alone, so it counts within a page and not
        // over the whole build.
        EXPECT_EQ(build.StepIndex, build.PageSteps[page]) << name;
        const std::string text = ReadWholeFile(report.Path() / name);
        for (const TPlaceholder& entry : sequence) {
            EXPECT_EQ(CountOf(text, entry.Placeholder), 0u) << name << " " << entry.Placeholder;
            EXPECT_EQ(CountOf(text, entry.Value), 1u) << name << " " << entry.Placeholder;
        }
    }
}

TEST(ReportBuildTest, RealLogShowsItsFiguresOnTheSummaryPage) {
    TAnalysisStruct info;
    info.DomainName = "logs.example.org";
    info.SessionMinutes = 30;
    TDetailTables tables;
    ASSERT_FALSE(AnalyseLogFile(info, RealLog("elastic-apache_logs.log"), &tables).Error);
    TTempDir report;

    // The tables filled by the analysis are handed over by pointer, so they have to live until Run
    // returns.
    TReportBuild(ShippedTemplates, report.Path().string(), info, "https://home.example/", {},
                 &tables)
        .Run();

    const std::string summary = ReadWholeFile(report.Path() / "r01.htm");
    // The angle brackets make a figure match as a whole value, so >4< is not found inside a longer
    // number. Over the four days from 17 to 20 May the daily averages are 10000 / 4 = 2500 hits
    // and 3052 / 4 = 763 visits. A visit lasts 49216 / 3052 = 16.1 seconds on average, shown as
    // 0:00:16, and 1753 - 1388 = 365 hosts came more than once.
    for (const char* figure :
         {">logs.example.org<", ">2015-05-17 10:05:00<", ">2015-05-20 21:05:59<", ">4<", ">10000<",
          ">669<", ">2500<", ">119<", ">2432<", ">608<", ">269<", ">67<", ">3584<", ">896<",
          ">213<", ">45<", ">2.55 GB<", ">655.00 MB<", ">268.28 KB<",
          // Visits under a 30-minute timeout, as worked out apart from
          // the program: 3052 visits of 1753 hosts, 1388 of which came
          // once, lasting 49216 seconds together.
          ">3052<", ">763<", ">0:00:16<", ">1753<", ">1388<", ">365<", ">879.06 KB<",
          "\"https://home.example/\""})
        EXPECT_EQ(CountOf(summary, figure), 1u) << figure;
    EXPECT_EQ(CountOf(summary, ">" + info.ReportDate + "<"), 1u);
    EXPECT_EQ(CountOf(summary, "\"value\">-<"), 0u);
    EXPECT_EQ(ReadWholeFile(report.Path() / "index.htm"),
              ReadWholeFile(ShippedTemplates + "r00.htm"));
    for (int page = 2; page <= ReportPageCount; ++page) {
        const std::string detail = ReadWholeFile(report.Path() / ReportPageFileName(page));
        EXPECT_EQ(CountOf(detail, ">logs.example.org<"), 1u) << page;
        EXPECT_EQ(CountOf(detail, ">2015-05-20 21:05:59<"), 1u) << page;
        // Equal counts mean that every \n has its \r before it.
        EXPECT_EQ(CountOf(detail, "\r\n"), CountOf(detail, "\n")) << page;
    }
}

} // namespace
