// Hostile servers: a web server whose body never ends or that stalls after its headers,
// and an FTP server that drops the data connection mid-file. Each transfer ends with a
// message (the download window shows it) and leaves no file: nothing reaches the log list.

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

// The body and header files go to a tmpfs of 1 MB, the size of the disk the endless body
// fills: the write fails there, the transfer ends, and both files are removed.
TEST(HostileDownloadTest, AWebServerWhoseBodyNeverEnds) {
    TTempDir temp;
    TTmpfs disk(temp.Path(), 1 << 20);
    if (!disk.Refusal().empty())
        GTEST_SKIP() << disk.Refusal();
    const TTestServer server("hostile_servers.py", {"http"});
    THttpRequest request;
    request.Address = "http://127.0.0.1:" + std::to_string(server.Port()) + "/endless";
    request.TempFolder = temp.Path().string();
    TEnd end;
    const TTransferOutcome outcome = HttpGet(request, Recording(end));
    EXPECT_EQ(outcome.End, TTransferEnd::Error);
    EXPECT_EQ(outcome.Text, end.Text);
    EXPECT_NE(outcome.Text.find("writing"), std::string::npos) << outcome.Text;
    EXPECT_EQ(end.Ends, 1);
    EXPECT_TRUE(IsEmpty(temp));
}

TEST(HostileDownloadTest, AWebServerThatStallsAfterItsHeaders) {
    TTempDir temp;
    const TTestServer server("hostile_servers.py", {"http"});
    THttpRequest request;
    request.Address = "http://127.0.0.1:" + std::to_string(server.Port()) + "/silent";
    request.TempFolder = temp.Path().string();
    request.Limits.StallSeconds = 1;
    TEnd end;
    const TTransferOutcome outcome = HttpGet(request, Recording(end));
    EXPECT_EQ(outcome.End, TTransferEnd::Error);
    EXPECT_TRUE(outcome.Text.starts_with("Operation too slow")) << outcome.Text;
    EXPECT_EQ(end.Ends, 1);
    EXPECT_TRUE(IsEmpty(temp));
}

// The size the server gave for the file beforehand tells the client the file came short;
// whether the server's own reply about the dropped connection (a failure) or the client's
// finding (an error) ends the transfer depends on which comes first.
TEST(HostileDownloadTest, AnFtpServerThatDropsTheDataConnectionMidFile) {
    TTempDir root;
    root.Write("access.log", std::string(1 << 20, 'x'));
    const TTestServer server("hostile_servers.py", {"ftp", root.Path().string(), "300000"});
    TTempDir downloads;
    TFtpRequest request;
    request.Host = "127.0.0.1";
    request.Port = server.Port();
    request.UserName = "anonymous";
    request.Password = "guest@example.com";
    request.RemotePath = "access.log";
    request.LocalFile = (downloads.Path() / "access.log").string();
    request.Limits.StallSeconds = 5;
    TEnd end;
    const TTransferOutcome outcome = FtpDownload(request, Recording(end));
    EXPECT_NE(outcome.End, TTransferEnd::Success);
    EXPECT_FALSE(outcome.Text.empty());
    EXPECT_EQ(end.Ends, 1);
    EXPECT_TRUE(IsEmpty(downloads));
}

} // namespace
