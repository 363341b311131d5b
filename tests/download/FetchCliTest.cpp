// quorvane-cli --fetch against real servers on 127.0.0.1: the program runs from a folder
// of its own, so that its download folder is the test's.

#include "TestServer.h"
#include "download/DownloadRules.h"
#include "support/Deadline.h"
#include "support/RunProgram.h"
#include "support/TestFiles.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <optional>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

namespace {

constexpr const char* LogText =
    "127.0.0.1 - - [10/Oct/2000:13:55:36 -0700] \"GET /a.gif HTTP/1.0\" 200 2326\r\n"
    "127.0.0.1 - - [10/Oct/2000:14:10:00 -0700] \"GET /b.html HTTP/1.0\" 404 -\n";

struct TRun {
    int Status = -1; // the exit status; -1 when a signal ended the program
    std::string Out;
    std::string Err;
};

// How the program is started besides its arguments.
struct TLaunch {
    std::vector<std::string> Wrapper;     // the words that run it, before its path
    std::vector<std::string> Environment; // NAME=VALUE, besides HOME and TMPDIR
    std::string Input;                    // its standard input
};

class FetchCliTest : public ::testing::Test {
  protected:
    FetchCliTest() {
        std::filesystem::create_directories(serverRoot_.Path() / "logs");
        serverRoot_.Write("logs/access.log", LogText);
        // Anonymous log-ins see an empty folder: a fetch without credentials that succeeds
        // has logged in by ~/.netrc.
        std::filesystem::create_directories(serverRoot_.Path() / "pub");
        ftp_ = std::make_unique<TTestServer>(
            "ftp_server.py",
            std::vector<std::string>{serverRoot_.Path().string(), "webmaster", "s3cret",
                                     (serverRoot_.Path() / "pub").string()});
        http_ = std::make_unique<TTestServer>(
            "http_server.py", std::vector<std::string>{serverRoot_.Path().string()});
        std::filesystem::copy_file(QUORVANE_CLI, program_.Path() / "quorvane-cli");
        std::filesystem::create_directory(program_.Path() / "DownloadFiles");
    }

    std::string Ftp(const std::string& login, const std::string& path) const {
        return "ftp://" + login + "127.0.0.1:" + std::to_string(ftp_->Port()) + path;
    }
    std::string Http(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(http_->Port()) + path;
    }
    std::string Downloaded(const std::string& name) const {
        return (program_.Path() / "DownloadFiles" / name).string();
    }

    // Starts the copied program with HOME in a folder of the test's (for ~/.netrc) and
    // TMPDIR in another, its output going to files.
    pid_t Start(std::vector<std::string> args, const TLaunch& launch = {}) const {
        args.insert(args.begin(),
                    {(program_.Path() / "quorvane-cli").string(), "--json", "--no-report"});
        args.insert(args.begin(), launch.Wrapper.begin(), launch.Wrapper.end());
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        std::vector<std::string> environment = launch.Environment;
        environment.push_back("HOME=" + home_.Path().string());
        environment.push_back("TMPDIR=" + temp_.Path().string());
        std::vector<char*> envp;
        for (std::string& variable : environment)
            envp.push_back(variable.data());
        envp.push_back(nullptr);
        const std::string in = output_.Write("in", launch.Input);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, OutputFile("out").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, OutputFile("err").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t pid = -1;
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }

    // Waits for the program started to end.
    TRun Finish(pid_t pid) const {
        TRun run;
        if (const std::optional<int> status =
                pid > 0 ? WaitForChild(pid, TDeadline("quorvane-cli --fetch to end"))
                        : std::nullopt)
            run.Status = WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
        run.Out = ReadWholeFile(OutputFile("out"));
        run.Err = ReadWholeFile(OutputFile("err"));
        return run;
    }

    TRun Run(std::vector<std::string> args, const TLaunch& launch = {}) const {
        return Finish(Start(std::move(args), launch));
    }

    std::string OutputFile(const std::string& name) const {
        return (output_.Path() / name).string();
    }

    TTempDir serverRoot_;
    TTempDir program_;
    TTempDir home_;
    TTempDir temp_;
    TTempDir output_;
    std::unique_ptr<TTestServer> ftp_;
    std::unique_ptr<TTestServer> http_;
};

TEST_F(FetchCliTest, FetchedLogsAreStoredByTheNamingRuleAndAnalysed) {
    home_.Write(".netrc", "machine 127.0.0.1 login webmaster password s3cret\n");
    const TRun run = Run({"--fetch", Ftp("webmaster:s3cret@", "/logs/access.log"), "--fetch",
                          Ftp("", "/%2Flogs/access.log"), "--fetch", Http("/logs/access.log")});
    EXPECT_EQ(run.Status, 0) << run.Err;
    for (const char* name : {"access.log", "access0.log", "access1.log"}) {
        EXPECT_EQ(ReadWholeFile(Downloaded(name)), LogText) << name;
        EXPECT_NE(run.Out.find("{\"path\": \"" + Downloaded(name) + "\", \"countedLines\": 2"),
                  std::string::npos)
            << name << "\n"
            << run.Out;
    }
    EXPECT_NE(run.Out.find("\"TotalHits\": 6"), std::string::npos) << run.Out;
}

// A fetched log is stored as any new file is: 0666 less the umask, by either client.
TEST_F(FetchCliTest, StoredLogsGetTheModeOfANewFile) {
    namespace fs = std::filesystem;
    for (const mode_t mask : {mode_t(022), mode_t(077), mode_t(0)}) {
        fs::remove_all(program_.Path() / "DownloadFiles");
        fs::create_directory(program_.Path() / "DownloadFiles");
        const mode_t before = umask(mask);
        const TRun run = Run({"--fetch", Ftp("webmaster:s3cret@", "/logs/access.log"), "--fetch",
                              Http("/logs/access.log")});
        umask(before);
        EXPECT_EQ(run.Status, 0) << run.Err;
        for (const char* name : {"access.log", "access0.log"})
            EXPECT_EQ(fs::status(Downloaded(name)).permissions(), fs::perms(0666 & ~mask))
                << name << " under umask " << std::oct << mask;
    }
}

TEST_F(FetchCliTest, NoMessageAndNoFileNameShowsThePassword) {
    const std::string port = std::to_string(http_->Port());
    const TRun run = Run({"--fetch", Ftp("webmaster:wrong-pw@", "/logs/access.log"), "--fetch",
                          "http://user:hidden-pw@127.0.0.1:" + port + "/logs/missing.log",
                          "--fetch", "gopher://127.0.0.1/x",
                          // Passwords that hold a character which ends the host: no parse.
                          "--fetch", Ftp("webmaster:s3/cret-pw@", "/logs/access.log"), "--fetch",
                          "http://user:a#b-pw@127.0.0.1:" + port + "/access.log", "--fetch",
                          "http://user:a?b-pw@127.0.0.1:" + port + "/access.log",
                          // A host alone: the name of the file is the last part of the address.
                          "--fetch", "http://user:hidden-pw@127.0.0.1:" + port});
    EXPECT_EQ(run.Status, 1);
    for (const std::string& line :
         {"cannot fetch " + Ftp("webmaster:***@", "/logs/access.log") + ": 530 ",
          "cannot fetch http://user:***@127.0.0.1:" + port +
              "/logs/missing.log: HTTP/1.0 404 File not found",
          std::string("cannot fetch gopher://127.0.0.1/x: "),
          "cannot fetch " + Ftp("webmaster:***@", "/logs/access.log") + ": Port number",
          "cannot fetch http://user:***@127.0.0.1:" + port + "/access.log: Port number"})
        EXPECT_NE(run.Err.find(line), std::string::npos) << line << "\n" << run.Err;
    EXPECT_EQ(run.Err.find("-pw"), std::string::npos) << run.Err;
    std::vector<std::string> stored;
    for (const auto& entry : std::filesystem::directory_iterator(program_.Path() / "DownloadFiles"))
        stored.push_back(entry.path().filename().string());
    EXPECT_EQ(stored, std::vector<std::string>({"user:***@127.0.0.1:" + port}));
}

// A part that decodes to a control character is refused with the text of an address that
// does not parse, before any connection, and the program goes on to its usual end.
TEST_F(FetchCliTest, APartThatDecodesToAControlCharacterIsABadAddress) {
    for (const std::string& address :
         {Ftp("", "/%0a"), Ftp("", "/a%00b"), Ftp("web%0amaster:s3cret@", "/logs/access.log"),
          Ftp("webmaster:s3%00cret@", "/logs/access.log")}) {
        const TRun run = Run({"--fetch", address});
        EXPECT_EQ(run.Status, 1) << address;
        EXPECT_EQ(run.Err, "quorvane-cli: cannot fetch " + MaskPassword(address) + ": " +
                               curl_url_strerror(CURLUE_URLDECODE) +
                               "\nquorvane-cli: no log file to analyse\n")
            << address;
    }
}

// A server that sends 2 bytes a second passes the stall rule; the time limit ends the
// download, set on the command line or in qlx.ini, for the web and FTP clients alike.
TEST_F(FetchCliTest, ASlowServerIsStoppedAtTheTimeLimit) {
    const TTestServer slowFtp("ftp_server.py",
                              {serverRoot_.Path().string(), "webmaster", "s3cret", "--rate", "2"});
    const std::string ftpAddress =
        "ftp://webmaster:s3cret@127.0.0.1:" + std::to_string(slowFtp.Port()) + "/logs/access.log";
    const struct {
        std::string Settings;
        std::vector<std::string> Args;
    } cases[] = {
        {"", {"--timeout", "2", "--fetch", Http("/slow/logs/access.log")}},
        {"[FTP]\ntimeout=2\n", {"--fetch", ftpAddress}},
    };
    for (const auto& c : cases) {
        program_.Write("qlx.ini", c.Settings);
        const TRun run = Run(c.Args);
        EXPECT_EQ(run.Status, 1) << c.Args.back();
        EXPECT_NE(run.Err.find("cannot fetch " + MaskPassword(c.Args.back()) +
                               ": The transfer was stopped: it took longer than 2 seconds, the "
                               "longest a download may take.\n"),
                  std::string::npos)
            << run.Err;
        EXPECT_TRUE(std::filesystem::is_empty(program_.Path() / "DownloadFiles"));
    }
}

// "/auth" answers with a log line whose user field holds the credentials it received:
// "Ym9iOnB3" is bob:pw and "ZXZlOnB3Mg==" eve:pw2 in Base64. To the client, "localhost" and
// "127.0.0.1" are two hosts.
std::string CredentialsSeen(const std::string& file) {
    const std::string line = ReadWholeFile(file);
    const std::size_t begin = line.find(" - ") + 3;
    return line.substr(begin, line.find(" [") - begin);
}

// Credentials of ~/.netrc go to the host of the address alone: a redirect to another host
// takes none along, whether a "default" entry or one naming that host would match it.
TEST_F(FetchCliTest, NetrcCredentialsGoToTheAddressesOwnHostAlone) {
    const TTestServer other("http_server.py", {serverRoot_.Path().string()});
    const std::string elsewhere =
        "/goto/http://localhost:" + std::to_string(other.Port()) + "/auth";
    const struct {
        const char* Netrc;
        std::string Path;
        const char* Seen;
    } cases[] = {
        {"default login bob password pw\n", "/auth", "Ym9iOnB3"},
        {"machine 127.0.0.1 login bob password pw\n", "/redirect/auth", "Ym9iOnB3"},
        {"default login bob password pw\n", elsewhere, "-"},
        {"machine 127.0.0.1 login bob password pw\n", elsewhere, "-"},
        {"machine localhost login eve password pw2\n", elsewhere, "-"},
    };
    for (const auto& c : cases) {
        home_.Write(".netrc", c.Netrc);
        const TRun run = Run({"--fetch", Http(c.Path)});
        EXPECT_EQ(run.Status, 0) << c.Path << "\n" << run.Err;
        EXPECT_EQ(CredentialsSeen(Downloaded("auth")), c.Seen) << c.Netrc << c.Path;
        std::filesystem::remove(Downloaded("auth"));
    }
}

// An https server with a certificate made here, which the program trusts alone: it runs
// with the certificate bound over the system's folder of certificates, in a mount namespace
// of its own (this needs root; the test is skipped without).
TEST_F(FetchCliTest, ARedirectFromHttpsToHttpIsRefused) {
    const TTempDir tls;
    const std::filesystem::path certificates = tls.Path() / "certs";
    std::filesystem::create_directory(certificates);
    const std::string key = (tls.Path() / "key.pem").string();
    const std::string certificate = (certificates / "ca-certificates.crt").string();
    if (RunProgram({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                    "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout",
                    key, "-out", certificate})
            .Status != 0)
        GTEST_SKIP() << "openssl cannot make a certificate";
    const TLaunch trusting{{"/usr/bin/unshare", "--mount", "/bin/sh", "-c",
                            "/usr/bin/mount --bind \"$0\" /etc/ssl/certs && exec \"$@\"",
                            certificates.string()},
                           {},
                           ""};
    if (RunProgram({"/usr/bin/unshare", "--mount", "/bin/true"}).Status != 0)
        GTEST_SKIP() << "no mount namespace here";
    const std::string both = tls.Write("both.pem", ReadWholeFile(certificate) + ReadWholeFile(key));
    const TTestServer https("http_server.py", {serverRoot_.Path().string(), "--tls", both});
    const std::string secure = "https://127.0.0.1:" + std::to_string(https.Port());
    home_.Write(".netrc", "default login bob password pw\n");

    const TRun own = Run({"--fetch", secure + "/redirect/auth"}, trusting);
    EXPECT_EQ(own.Status, 0) << own.Err;
    EXPECT_EQ(CredentialsSeen(Downloaded("auth")), "Ym9iOnB3");
    std::filesystem::remove(Downloaded("auth"));

    const std::string downgraded = secure + "/goto/" + Http("/auth");
    const TRun refused = Run({"--fetch", downgraded}, trusting);
    EXPECT_EQ(refused.Status, 1);
    EXPECT_NE(refused.Err.find("cannot fetch " + downgraded +
                               ": The server redirected from an https address to a plain http "
                               "one, which would not be encrypted: refused.\n"),
              std::string::npos)
        << refused.Err;
    EXPECT_TRUE(std::filesystem::is_empty(program_.Path() / "DownloadFiles"));
}

// A password given apart from the address, for the user the address names: read from
// standard input (--password-stdin, its line end dropped) before QUORVANE_PASSWORD.
TEST_F(FetchCliTest, APasswordGivenApartFromTheAddress) {
    const std::string webmaster = "http://webmaster@127.0.0.1:" + std::to_string(http_->Port());
    const struct {
        std::vector<std::string> Args;
        TLaunch Launch;
    } cases[] = {
        {{"--password-stdin", "--fetch", Ftp("webmaster@", "/logs/access.log")},
         {{}, {}, "s3cret\n"}},
        {{"--fetch", Ftp("webmaster@", "/logs/access.log")},
         {{}, {"QUORVANE_PASSWORD=s3cret"}, ""}},
        {{"--fetch", Ftp("webmaster@", "/logs/access.log"), "--password-stdin"},
         {{}, {"QUORVANE_PASSWORD=wrong"}, "s3cret\r\nwrong\n"}},
        {{"--fetch", webmaster + "/auth"}, {{}, {"QUORVANE_PASSWORD=s3cret"}, ""}},
    };
    for (const auto& c : cases) {
        const TRun run = Run(c.Args, c.Launch);
        EXPECT_EQ(run.Status, 0) << c.Args.back() << "\n" << run.Err;
    }
    EXPECT_EQ(ReadWholeFile(Downloaded("access.log")), LogText);
    EXPECT_EQ(ReadWholeFile(Downloaded("access0.log")), LogText);
    EXPECT_EQ(ReadWholeFile(Downloaded("access1.log")), LogText);
    // webmaster:s3cret
    EXPECT_EQ(CredentialsSeen(Downloaded("auth")), "d2VibWFzdGVyOnMzY3JldA==");
}

// SIGTERM during a download: the program removes what it had written so far (the part file
// beside the target, the body and header files in the temporary folder) and ends with
// 128 + 15, as a shell reports a program that SIGTERM ended.
TEST_F(FetchCliTest, ADownloadEndedBySigtermLeavesNoFile) {
    const TTestServer slowFtp("ftp_server.py",
                              {serverRoot_.Path().string(), "webmaster", "s3cret", "--rate", "2"});
    const std::string slowFtpAddress =
        "ftp://webmaster:s3cret@127.0.0.1:" + std::to_string(slowFtp.Port()) + "/logs/access.log";
    const std::filesystem::path downloads = program_.Path() / "DownloadFiles";
    for (const std::string& address : {slowFtpAddress, Http("/slow/logs/access.log")}) {
        const pid_t pid = Start({"--fetch", address});
        ASSERT_GT(pid, 0);
        // The transfer is under way once its files exist.
        EXPECT_TRUE(WaitUntil(TDeadline("the download of " + address + " to begin"), [&] {
            return !std::filesystem::is_empty(downloads) ||
                   !std::filesystem::is_empty(temp_.Path());
        }));
        std::this_thread::sleep_for(std::chrono::seconds(1));
        kill(pid, SIGTERM);
        const TRun run = Finish(pid);
        EXPECT_EQ(run.Status, 128 + SIGTERM) << address;
        EXPECT_TRUE(std::filesystem::is_empty(downloads)) << address;
        EXPECT_TRUE(std::filesystem::is_empty(temp_.Path())) << address;
    }
}

// A part file that has not changed for a day is what a killed run left behind: it goes
// before the next fetch. A younger one (maybe the download of a run under way) stays, and so
// do files of other names.
TEST_F(FetchCliTest, StalePartFilesGoBeforeTheNextFetch) {
    const auto twoDaysAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(48);
    const struct {
        const char* Name;
        bool Old;
        bool Stays;
    } files[] = {
        {".quorvane-0123456789abcdef.part", true, false},
        {".quorvane-fedcba9876543210.part", false, true},
        {".quorvane-notes.part", true, true},
        {".quorvane-0123456789abcdef.part.log", true, true},
        {"old.log", true, true},
    };
    for (const auto& file : files) {
        const std::string path = Downloaded(file.Name);
        std::filesystem::copy_file(serverRoot_.Path() / "logs/access.log", path);
        if (file.Old)
            std::filesystem::last_write_time(path, twoDaysAgo);
    }
    const TRun run = Run({"--fetch", Http("/logs/access.log")});
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_TRUE(std::filesystem::exists(Downloaded("access.log")));
    for (const auto& file : files)
        EXPECT_EQ(std::filesystem::exists(Downloaded(file.Name)), file.Stays) << file.Name;
}

} // namespace
