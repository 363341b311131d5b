// Hostile report folders and templates: a report folder that is read-only, full or vanishes
// while the report is built ends the build with the system's message (the report window
// shows it in its warning box), and an older report there is left whole; so does a file
// there that another user owns or that cannot be written; a template line of 10 MB is
// filled like any.

#include "HostileSupport.h"

#include "analysis/LogReader.h"
#include "core/DateTime.h"
#include "core/Errors.h"
#include "report/CsvReport.h"
#include "report/ReportBuilder.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <map>

namespace {

namespace fs = std::filesystem;

const std::string ShippedTemplates = QUORVANE_TEMPLATES;

TAnalysisStruct Figures(std::int32_t hits, const std::string& domain = "www.example.org") {
    TAnalysisStruct info;
    info.DomainName = domain;
    info.TotalHits = hits;
    info.ReportDate = "the report date";
    return info;
}

// Every file of a folder and its bytes.
std::map<std::string, std::string> Contents(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename() != "filler")
            files[entry.path().filename().string()] = ReadWholeFile(entry.path());
    return files;
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string BuildError(TReportBuild&& build) {
    try {
        build.Run();
    } catch (const EInOutError& error) {
        return error.what();
    }
    return "no error";
}

// The report of `info` as a complete build makes it.
std::map<std::string, std::string> CompleteReport(const TAnalysisStruct& info) {
    TTempDir folder;
    TReportBuild(ShippedTemplates, folder.Path().string(), info, HomePageURL).Run();
    return Contents(folder.Path());
}

TEST(HostileReportTest, AReadOnlyReportFolder) {
    TTempDir report;
    TTmpfs disk(report.Path(), 1 << 20);
    if (!disk.Refusal().empty())
        GTEST_SKIP() << disk.Refusal();
    const TAnalysisStruct older = Figures(1);
    TReportBuild(ShippedTemplates, report.Path().string(), older, HomePageURL).Run();
    const auto before = Contents(report.Path());
    disk.MakeReadOnly();

    const TAnalysisStruct info = Figures(2);
    // The first file the build writes.
    EXPECT_EQ(BuildError(TReportBuild(ShippedTemplates, report.Path().string(), info, HomePageURL)),
              "Cannot write file \"" + (report.Path() / ReportAssets[0].Target).string() +
                  "\": Read-only file system");
    EXPECT_EQ(Contents(report.Path()), before);
}

// The folder goes while page 4 is being filled: moved away by the user, or deleted. The
// moved folder holds the older report whole, and nothing beside it.
TEST(HostileReportTest, AReportFolderThatVanishesMidBuild) {
    const auto older = CompleteReport(Figures(1));
    for (const bool moved : {true, false}) {
        TTempDir parent;
        const fs::path report = parent.Path() / "report";
        const fs::path away = parent.Path() / "moved";
        fs::create_directory(report);
        for (const auto& [name, bytes] : older)
            WriteFile(report / name, bytes);
        const TAnalysisStruct info = Figures(2);
        TReportBuild build(ShippedTemplates, report.string(), info, HomePageURL,
                           [&](std::int32_t percent) {
                               if (percent >= 45 && fs::exists(report))
                                   moved ? fs::rename(report, away) : (void)fs::remove_all(report);
                           });
        const std::string error = BuildError(std::move(build));
        EXPECT_TRUE(error.starts_with("Cannot write file \"" + report.string() + "/r0")) << error;
        EXPECT_TRUE(error.ends_with("No such file or directory")) << error;
        EXPECT_FALSE(fs::exists(report));
        if (moved) {
            EXPECT_EQ(Contents(away), older);
        }
    }
}

// A disk with room for a part of the new report under an older one whose style sheet and
// pages are all smaller than the new ones: the older report stays whole, none of its files
// replaced, and no temporary file is left beside them.
TEST(HostileReportTest, AFullDiskDuringAReport) {
    const TAnalysisStruct info = Figures(2, std::string(16 << 10, 'd'));
    auto older = CompleteReport(Figures(1));
    older["style.css"] = "p { color: black; }";
    TTempDir report;
    TTmpfs disk(report.Path(), 320 << 10);
    if (!disk.Refusal().empty())
        GTEST_SKIP() << disk.Refusal();
    for (const auto& [name, bytes] : older)
        WriteFile(report.Path() / name, bytes);
    // Room for the assets, not for the pages.
    disk.Fill(128 << 10);

    const std::string error =
        BuildError(TReportBuild(ShippedTemplates, report.Path().string(), info, HomePageURL));
    EXPECT_TRUE(error.starts_with("Cannot write file \"" + report.Path().string() + "/r0"))
        << error;
    EXPECT_TRUE(error.ends_with("\": No space left on device")) << error;
    EXPECT_EQ(Contents(report.Path()), older);
}

// A report that runs out of room, as a limit on the size of a file makes it for any user
// (SIGXFSZ ignored, a write past the limit refused): the data of a real log does not fit,
// and the older report stays whole, its pages and all, in either format.
TEST(HostileReportTest, AReportThatRunsOutOfRoomLeavesTheOlderOneWhole) {
    TAnalysisStruct info = Figures(0);
    TDetailTables tables;
    ASSERT_FALSE(AnalyseLogFile(info, RealLog("elastic-apache_logs.log"), &tables).Error);
    const TDetailTables none;
    for (const bool csv : {false, true}) {
        TTempDir report;
        const auto build = [&](const TAnalysisStruct& figures, const TDetailTables& details) {
            try {
                if (csv)
                    WriteCsvReport(report.Path().string(), figures, details);
                else
                    TReportBuild(ShippedTemplates, report.Path().string(), figures, HomePageURL, {},
                                 &details)
                        .Run();
            } catch (const EInOutError& error) {
                return std::string(error.what());
            }
            return std::string("no error");
        };
        ASSERT_EQ(build(Figures(1), none), "no error");
        const auto older = Contents(report.Path());
        const std::string error = RunInChild([&] { return build(info, tables); },
                                             [] {
                                                 const rlimit limit{64 << 10, 64 << 10};
                                                 return std::signal(SIGXFSZ, SIG_IGN) != SIG_ERR &&
                                                        ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
                                             });
        EXPECT_TRUE(error.starts_with("Cannot write file \"" + report.Path().string() + "/"))
            << error;
        EXPECT_TRUE(error.ends_with("\": File too large")) << error;
        if (!csv) {
            EXPECT_EQ(error, "Cannot write file \"" + (report.Path() / ReportDataFile).string() +
                                 "\": File too large");
        }
        EXPECT_EQ(Contents(report.Path()), older) << (csv ? "CSV" : "HTML");
    }
}

// A report folder shared with others and marked sticky (as /tmp is), where a file cannot be
// replaced by anyone but its owner: a file there that another user owns (a script or the
// data that the pages would load, a page, a link) is refused with its name, and so is one
// of an older report that cannot be written (a read-only style sheet); nothing of the new
// report is written beside it.
TEST(HostileReportTest, AFileOfTheReportFolderThatIsNotTheUsersIsRefusedByName) {
    struct Case {
        const char* name;
        bool link;
        bool foreign; // else read-only
    };
    const Case cases[] = {
        {ReportScriptFile, false, true}, {ReportDataFile, false, true}, {"r05.htm", false, true},
        {"style.css", true, true},       {"style.css", false, false},
    };
    TTempDir elsewhere;
    const std::string notes = elsewhere.Write("notes.txt", "my notes\n");
    for (const Case& c : cases) {
        // Another user's file takes root to plant.
        if (c.foreign && ::geteuid() != 0)
            continue;
        TTempDir report;
        fs::permissions(report.Path(), fs::perms(01777));
        const fs::path planted = report.Path() / c.name;
        if (c.link)
            fs::create_symlink(notes, planted);
        else
            WriteFile(planted, "planted");
        if (c.foreign)
            ASSERT_EQ(::lchown(planted.c_str(), 65534, 65534), 0) << std::strerror(errno);
        else
            fs::permissions(planted, fs::perms(0444));
        const TAnalysisStruct info = Figures(2);

        EXPECT_EQ(
            BuildError(TReportBuild(ShippedTemplates, report.Path().string(), info, HomePageURL)),
            "Cannot write file \"" + planted.string() +
                "\": " + (c.foreign ? "owned by another user" : std::strerror(EACCES)))
            << c.name;
        EXPECT_EQ(std::distance(fs::directory_iterator(report.Path()), fs::directory_iterator()), 1)
            << c.name;
        EXPECT_EQ(fs::is_symlink(planted), c.link) << c.name;
        EXPECT_EQ(ReadWholeFile(planted), c.link ? "my notes\n" : "planted") << c.name;
    }
}

// Template assets that are no files: a FIFO (which no writer ever opens) and a folder are
// passed over, their older copies stay, and the build goes on.
TEST(HostileReportTest, TemplateAssetsThatAreAFifoAndAFolder) {
    TTempDir templates;
    TTempDir report;
    for (const auto& entry : fs::directory_iterator(ShippedTemplates))
        fs::copy_file(entry.path(), templates.Path() / entry.path().filename());
    fs::remove(templates.Path() / "style.css");
    fs::remove(templates.Path() / "leftmenu.htm");
    ASSERT_EQ(::mkfifo((templates.Path() / "style.css").c_str(), 0644), 0);
    fs::create_directory(templates.Path() / "leftmenu.htm");
    WriteFile(report.Path() / "style.css", "older style");
    WriteFile(report.Path() / "leftmenu.htm", "older menu");
    const TAnalysisStruct info = Figures(2);
    TReportBuild(templates.Path().string() + "/", report.Path().string(), info, HomePageURL).Run();
    EXPECT_EQ(ReadWholeFile(report.Path() / "style.css"), "older style");
    EXPECT_EQ(ReadWholeFile(report.Path() / "leftmenu.htm"), "older menu");
    EXPECT_TRUE(fs::exists(report.Path() / ReportDataFile));
}

TEST(HostileReportTest, ATemplateWithALineOf10Megabytes) {
    TTempDir templates;
    TTempDir report;
    for (const auto& entry : fs::directory_iterator(ShippedTemplates))
        fs::copy_file(entry.path(), templates.Path() / entry.path().filename());
    const std::string filler(10 << 20, 'w');
    templates.Write("r02.htm",
                    "<p>" + filler + " /DOMAIN_NAME/ " + filler + "</p>\n<p>/DOMAIN_NAME/</p>\n");
    const TAnalysisStruct info = Figures(2);
    TReportBuild(templates.Path().string() + "/", report.Path().string(), info, HomePageURL).Run();
    EXPECT_EQ(ReadWholeFile(report.Path() / "r02.htm"),
              "<p>" + filler + " www.example.org " + filler + "</p>\r\n<p>/DOMAIN_NAME/</p>\r\n");
}

} // namespace

namespace {

// A domain that is markup and holds a later placeholder of its line: it shows as text, and
// the template's own placeholder after it is filled.
TEST(HostileReportTest, ADomainIsTextAndCapturesNoLaterPlaceholder) {
    TTempDir templates;
    templates.Write("r01.htm", "<h1>/DOMAIN_NAME/ from /START_DATE/ to /END_DATE/</h1>\n");
    TAnalysisStruct info = Figures(3, "<img src=x onerror=\"alert('1')\">/START_DATE/&");
    info.FirstTime = 36800.0;
    info.LastTime = 36801.0;
    TTempDir report;
    TReportBuild(templates.Path().string() + "/", report.Path().string(), info, HomePageURL).Run();

    EXPECT_EQ(
        ReadWholeFile(report.Path() / "r01.htm"),
        "<h1>&lt;img src=x onerror=&quot;alert(&#39;1&#39;)&quot;&gt;/START_DATE/&amp; from " +
            FormatDateTime(info.FirstTime) + " to " + FormatDateTime(info.LastTime) + "</h1>\r\n");
}

} // namespace

namespace {

// Links planted in the report folder, a page, the data file and an asset leading to files
// elsewhere (the user's notes, a shell start-up file): the build replaces the links with its
// files and leaves what they led to as it was.
TEST(HostileReportTest, PlantedLinksInTheReportFolderAreReplacedNotWrittenThrough) {
    TTempDir elsewhere;
    const std::string notes = elsewhere.Write("notes.txt", "my notes\n");
    const std::string bashrc = elsewhere.Write(".bashrc", "alias ll='ls -l'\n");
    TTempDir report;
    fs::create_symlink(notes, report.Path() / "r01.htm");
    fs::create_symlink(bashrc, report.Path() / ReportDataFile);
    fs::create_symlink(notes, report.Path() / "style.css");
    const TAnalysisStruct info = Figures(3, "$(touch /tmp/owned)");
    TReportBuild(ShippedTemplates, report.Path().string(), info, HomePageURL).Run();

    EXPECT_EQ(ReadWholeFile(notes), "my notes\n");
    EXPECT_EQ(ReadWholeFile(bashrc), "alias ll='ls -l'\n");
    EXPECT_EQ(Contents(report.Path()), CompleteReport(info));
    for (const char* name : {"r01.htm", ReportDataFile, "style.css"})
        EXPECT_FALSE(fs::is_symlink(report.Path() / name)) << name;
}

} // namespace
