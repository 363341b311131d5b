// Hostile servers: a web server whose body never ends (on a disk with room, or on one that
// fills up) or that stalls after its headers, and FTP servers that drop the data
// connection mid-file or open it from another address. Each transfer ends with a message (the
// download window shows it) and leaves no file: nothing reaches the log list.

#include "HostileSupport.h"

#include "../download/TestServer.h"
#include "download/FtpClient.h"
#include "download/HttpClient.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

bool IsEmpty(const TTempDir& dir) {
    return fs::is_empty(dir.Path());
}

struct TEnd {
    TTransferEnd End = TTransferEnd::Success;
    std::string Text;
    int Ends = 0; // Success, Failure and Error events together
};

TTransferEvents Recording(TEnd& end) {
    TTransferEvents events;
    events.Success = [&](const std::string& file) { ++end.Ends, end.Text = file; };
    events.Failure = [&](const std::string& reply) { ++end.Ends, end.Text = reply; };
    events.Error = [&](const std::string& text) { ++end.Ends, end.Text = text; };
    return events;
}

// The body of `path` fetched into `folder`: the transfer ends with an error, reported once,
// and the body and header files are removed.
std::string FetchWithError(const std::string& path, const TTempDir& folder,
                           std::int64_t maxFileBytes) {
    const TTestServer server("hostile_servers.py", {"http"});
    THttpRequest request;
    request.Address = "http://127.0.0.1:" + std::to_string(server.Port()) + path;
    request.Folder = folder.Path().string();
    request.Limits.MaxFileBytes = maxFileBytes;
    TEnd end;
    const TTransferOutcome outcome = HttpGet(request, Recording(end));
    EXPECT_EQ(outcome.End, TTransferEnd::Error);
    EXPECT_EQ(outcome.Text, end.Text);
    EXPECT_EQ(end.Ends, 1);
    EXPECT_TRUE(IsEmpty(folder));
    return outcome.Text;
}

// Stopped at the most a log file may hold (lowered here from 16 GB), and refused before any
// data when the server announces more ("/silent" announces 100000 bytes).
TEST(HostileDownloadTest, AWebServerWhoseBodyIsEndlessOrTooLarge) {
    const struct {
        const char* Path;
        std::int64_t MaxFileBytes;
        const char* Size;
    } cases[] = {{"/endless", 256 << 10, "256.00 KB"}, {"/silent", 99999, "97.65 KB"}};
    for (const auto& c : cases) {
        TTempDir temp;
        EXPECT_EQ(FetchWithError(c.Path, temp, c.MaxFileBytes),
                  std::string("The transfer was stopped: the file is larger than ") + c.Size +
                      ", the most a log file may hold.")
            << c.Path;
    }
}

// A disk of 1 MB fills up long before the limit is reached: the failed write ends it.
TEST(HostileDownloadTest, AFullDiskDuringADownload) {
    TTempDir temp;
    TTmpfs disk(temp.Path(), 1 << 20);
    if (!disk.Refusal().empty())
        GTEST_SKIP() << disk.Refusal();
    const std::string text = FetchWithError("/endless", temp, DefaultMaxFileBytes);
    EXPECT_NE(text.find("writing"), std::string::npos) << text;
}

TEST(HostileDownloadTest, AWebServerThatStallsAfterItsHeaders) {
    TTempDir temp;
    const TTestServer server("hostile_servers.py", {"http"});
    THttpRequest request;
    request.Address = "http://127.0.0.1:" + std::to_string(server.Port()) + "/silent";
    request.Folder = temp.Path().string();
    request.Limits.StallSeconds = 1;
    TEnd end;
    const TTransferOutcome outcome = HttpGet(request, Recording(end));
    EXPECT_EQ(outcome.End, TTransferEnd::Error);
    EXPECT_TRUE(outcome.Text.starts_with("Operation too slow")) << outcome.Text;
    EXPECT_EQ(end.Ends, 1);
    EXPECT_TRUE(IsEmpty(temp));
}

// The stall rule and the time limit both end this transfer after a second, the stall rule
// never before the limit: the limit names the cause, whichever of them comes first, every
// time.
TEST(HostileDownloadTest, AStallAsLongAsTheTimeLimitIsToldAsTheTimeLimit) {
    const TTestServer server("hostile_servers.py", {"http"});
    for (int round = 0; round < 3; ++round) {
        TTempDir temp;
        THttpRequest request;
        request.Address = "http://127.0.0.1:" + std::to_string(server.Port()) + "/silent";
        request.Folder = temp.Path().string();
        request.Limits.StallSeconds = 1;
        request.Limits.TotalSeconds = 1;
        TEnd end;
        const TTransferOutcome outcome = HttpGet(request, Recording(end));
        EXPECT_EQ(outcome.End, TTransferEnd::Error);
        EXPECT_EQ(outcome.Text, "The transfer was stopped: it took longer than 1 second, the "
                                "longest a download may take.")
            << "round " << round;
        EXPECT_EQ(end.Ends, 1);
        EXPECT_TRUE(IsEmpty(temp));
    }
}

// An anonymous request for ROOT/access.log of the server into the folder.
TFtpRequest AnonymousRequest(const TTestServer& server, const TTempDir& downloads) {
    TFtpRequest request;
    request.Host = "127.0.0.1";
    request.Port = server.Port();
    request.UserName = "anonymous";
    request.Password = "guest@example.com";
    request.RemotePath = "access.log";
    request.LocalFile = (downloads.Path() / "access.log").string();
    return request;
}

// The size the server gave for the file beforehand tells the client the file came short;
// whether the server's own reply about the dropped connection (a failure) or the client's
// finding (an error) ends the transfer depends on which comes first. Either names the
// cause, not a text that libcurl wrote for an earlier step of the transfer.
TEST(HostileDownloadTest, AnFtpServerThatDropsTheDataConnectionMidFile) {
    TTempDir root;
    root.Write("access.log", std::string(1 << 20, 'x'));
    const TTestServer server("hostile_servers.py", {"ftp", root.Path().string(), "300000"});
    TTempDir downloads;
    TFtpRequest request = AnonymousRequest(server, downloads);
    request.Limits.StallSeconds = 5;
    TEnd end;
    const TTransferOutcome outcome = FtpDownload(request, Recording(end));
    EXPECT_NE(outcome.End, TTransferEnd::Success);
    if (outcome.End == TTransferEnd::Failure)
        EXPECT_TRUE(outcome.Text.starts_with("426 ")) << outcome.Text;
    else
        EXPECT_EQ(outcome.Text, "Transferred a partial file");
    EXPECT_EQ(end.Ends, 1);
    EXPECT_TRUE(IsEmpty(downloads));
}

// In active mode the server connects to a port the client announced, which anyone who
// reaches the client could connect to first. A data connection from another address than
// the server's (127.0.0.2, loopback as well) is refused: the transfer ends with a message
// that names both, and no file.
TEST(HostileDownloadTest, AnFtpDataConnectionFromAnotherAddress) {
    TTempDir root;
    root.Write("access.log",
               "127.0.0.1 - - [10/Oct/2000:13:55:36 -0700] \"GET / HTTP/1.0\" 200 1\n");
    const TTestServer server("hostile_servers.py", {"ftp-foreign", root.Path().string()});
    TTempDir downloads;
    TEnd end;
    const TTransferOutcome outcome =
        FtpDownload(AnonymousRequest(server, downloads), Recording(end));
    EXPECT_EQ(outcome.End, TTransferEnd::Error);
    EXPECT_EQ(outcome.Text,
              "The data connection came from 127.0.0.2, not from the server at 127.0.0.1: "
              "refused.");
    EXPECT_EQ(end.Ends, 1);
    EXPECT_TRUE(IsEmpty(downloads));
}

} // namespace
