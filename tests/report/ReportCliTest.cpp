// quorvane-cli's report options, run from a program folder of its own: a copy of the
// program beside the shipped templates and, where a case needs one, a settings file.

#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct TCliRun {
    int Status = -1;
    std::string Output; // standard output and standard error together
};

class ReportCliTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::copy_file(QUORVANE_CLI, Program());
        fs::create_directories(program_.Path() / "template");
        fs::copy(QUORVANE_TEMPLATES, program_.Path() / "template" / "english");
        log_ = program_.Write("access.log", "127.0.0.1 - - [10/Oct/2000:13:55:36 -0700] \"GET "
                                            "/index.html HTTP/1.0\" 200 2326\n");
    }

    fs::path Program() const { return program_.Path() / "quorvane-cli"; }

    // Runs the copied program without a shell, so that no argument is interpreted.
    TCliRun Run(std::vector<std::string> args) const {
        args.insert(args.begin(), Program().string());
        int out[2];
        if (pipe(out) != 0)
            return {};
        const pid_t child = fork();
        if (child == 0) {
            dup2(out[1], 1);
            dup2(out[1], 2);
            close(out[0]);
            close(out[1]);
            std::vector<char*> argv;
            for (std::string& arg : args)
                argv.push_back(arg.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(out[1]);
        TCliRun run;
        char buffer[4096];
        ssize_t n;
        while ((n = read(out[0], buffer, sizeof buffer)) > 0)
            run.Output.append(buffer, static_cast<std::size_t>(n));
        close(out[0]);
        int status = 0;
        waitpid(child, &status, 0);
        run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return run;
    }

    // Every path below the folder, to see that a run wrote nothing.
    static std::vector<fs::path> Listing(const fs::path& folder) {
        std::vector<fs::path> paths;
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            paths.push_back(entry.path());
        std::sort(paths.begin(), paths.end());
        return paths;
    }

    TTempDir program_;
    TTempDir elsewhere_;
    std::string log_;
};

TEST_F(ReportCliTest, WritesTheReportIntoTheGivenFolderForTheGivenDomain) {
    const TCliRun run =
        Run({"--report", elsewhere_.Path().string(), "--domain", "logs.example.org", log_});
    EXPECT_EQ(run.Status, 0) << run.Output;
    EXPECT_NE(ReadWholeFile(elsewhere_.Path() / "r01.htm").find(">logs.example.org<"),
              std::string::npos);
    for (const char* name :
         {"index.htm", "leftmenu.htm", "style.css", "ftv2vertline.gif", "r02.htm", "r09.htm"})
        EXPECT_TRUE(fs::is_regular_file(elsewhere_.Path() / name)) << name;
}

TEST_F(ReportCliTest, FolderAndDomainDefaultToTheSettings) {
    fs::create_directory(program_.Path() / "report");
    EXPECT_EQ(Run({log_}).Status, 0);
    EXPECT_NE(ReadWholeFile(program_.Path() / "report" / "r01.htm").find(">www.example.com<"),
              std::string::npos);

    program_.Write("qlx.ini", "[option]\nSAVE = \"" + elsewhere_.Path().string() +
                                  "\"\nDomain=from.settings.example\n");
    EXPECT_EQ(Run({log_}).Status, 0);
    EXPECT_NE(ReadWholeFile(elsewhere_.Path() / "r01.htm").find(">from.settings.example<"),
              std::string::npos);
}

TEST_F(ReportCliTest, MissingReportFolderIsAnErrorAndWritesNothing) {
    const fs::path missing = elsewhere_.Path() / "missing";
    const auto before = Listing(program_.Path());
    const TCliRun run = Run({"--report", missing.string(), log_});
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Output.find(missing.string()), std::string::npos) << run.Output;
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_TRUE(fs::is_empty(elsewhere_.Path()));
    EXPECT_EQ(Listing(program_.Path()), before);
}

TEST_F(ReportCliTest, NoReportCountsOnly) {
    const TCliRun run = Run({"--no-report", "--report", elsewhere_.Path().string(), log_});
    EXPECT_EQ(run.Status, 0) << run.Output;
    EXPECT_NE(run.Output.find("Hits"), std::string::npos);
    EXPECT_TRUE(fs::is_empty(elsewhere_.Path()));
}

TEST_F(ReportCliTest, OptionWithoutItsValueIsAUsageError) {
    for (const char* option : {"--report", "--domain"})
        EXPECT_EQ(Run({log_, option}).Status, 2) << option;
}

} // namespace
