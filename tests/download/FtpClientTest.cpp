// The FTP client against a real FTP server on 127.0.0.1.

#include "download/FtpClient.h"
#include "TestServer.h"
#include "TransferRecorder.h"
#include "core/Helpers.h"
#include "download/DownloadRules.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>

namespace {

// Line ends of both kinds: the file must arrive byte for byte.
constexpr const char* LogText =
    "127.0.0.1 - - [10/Oct/2000:13:55:36 -0700] \"GET /a.gif HTTP/1.0\" 200 2326\r\n"
    "127.0.0.1 - - [10/Oct/2000:14:10:00 -0700] \"GET /b.html HTTP/1.0\" 404 -\n";

// Google Test builds a new fixture object for each test, so every test starts with its own server,
// one log file to fetch and an empty download folder. Tests build a request with Request(), change
// the fields they are about, run FtpDownload and compare the outcome, the recorded events and the
// folder's contents.
class FtpClientTest : public ::testing::Test {
  protected:
    // The log file is written before the server starts on the folder. The user name and password
    // passed here must match those in Request(), or the default log-in is refused.
    FtpClientTest() {
        std::filesystem::create_directories(root_.Path() / "logs");
        root_.Write("logs/access.log", LogText);
        server_ = std::make_unique<TTestServer>(
            "ftp_server.py",
            std::vector<std::string>{root_.Path().string(), "webmaster", "s3cret"});
    }

    // LocalFile is chosen when this is called, from what the download folder holds at that moment.
    // A test that wants the next free name must therefore finish one download before it builds the
    // next request.
    TFtpRequest Request(const std::string& remotePath) const {
        TFtpRequest request;
        request.Host = "127.0.0.1";
        request.Port = server_->Port();
        request.UserName = "webmaster";
        request.Password = "s3cret";
        request.RemotePath = remotePath;
        request.LocalFile = MakeDownloadFileName(Folder(), ExtractUrlFileName(remotePath));
        return request;
    }

    // The closing slash is needed because callers append a file name by plain concatenation.
    std::string Folder() const { return downloads_.Path().string() + "/"; }

    // The names in the download folder, hidden ones included.
    std::vector<std::string> Stored() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(downloads_.Path()))
            names.push_back(entry.path().filename().string());
        // A directory iterator gives no fixed order, so the names are sorted before they are
        // compared. "access.log" comes before "access0.log" because '.' sorts below '0'.
        std::sort(names.begin(), names.end());
        return names;
    }

    TTempDir root_;
    TTempDir downloads_;
    // Declared last and so destroyed first: the server goes while the objects for both folders
    // still exist.
    std::unique_ptr<TTestServer> server_;
};

TEST_F(FtpClientTest, FetchesWithUserAndPasswordAndAnonymously) {
    for (const auto& [user, password] :
         {std::pair("webmaster", "s3cret"), std::pair("anonymous", "guest@example.com")}) {
        TTransferRecorder recorder;
        TFtpRequest request = Request("/logs/access.log");
        request.UserName = user;
        request.Password = password;
        const TTransferOutcome outcome = FtpDownload(request, recorder.Events());
        EXPECT_EQ(outcome.End, TTransferEnd::Success) << user << ": " << outcome.Text;
        EXPECT_EQ(outcome.File, request.LocalFile);
        // The whole log is compared, so a repeated or additional event fails the test as much as a
        // missing one.
        EXPECT_EQ(recorder.Log,
                  std::vector<std::string>({"connected", "success " + request.LocalFile}));
        EXPECT_EQ(ReadWholeFile(request.LocalFile), LogText);
        EXPECT_EQ(recorder.Received, std::string_view(LogText).size());
        EXPECT_EQ(recorder.Announced, std::string_view(LogText).size());
    }
    // The second round found access.log from the first and was given access0.log.
    EXPECT_EQ(Stored(), std::vector<std::string>({"access.log", "access0.log"}));
}

TEST_F(FtpClientTest, TheSameNameAgainGetsTheNextCounter) {
    // Relative to the log-in folder, which here is the root.
    for (const char* expected : {"access.log", "access0.log", "access1.log"}) {
        // Built inside the loop on purpose: the second pass gets access0.log only because the
        // first has already stored access.log.
        const TFtpRequest request = Request("logs/access.log");
        EXPECT_EQ(request.LocalFile, Folder() + expected);
        // The empty events object has no callbacks set, so this also covers a download that nobody
        // listens to.
        EXPECT_EQ(FtpDownload(request, {}).End, TTransferEnd::Success);
        EXPECT_EQ(ReadWholeFile(request.LocalFile), LogText);
    }
    EXPECT_EQ(Stored(), std::vector<std::string>({"access.log", "access0.log", "access1.log"}));
}

TEST_F(FtpClientTest, TheRemotePathIsRetrievedExactlyAsTyped) {
    // Characters that mean something in an address: each must reach the server as typed.
    const std::string odd = "a b;type=d %41?#&+.log";
    root_.Write(odd, "odd\n");
    std::filesystem::create_directories(root_.Path() / "x");
    // "/x/.." leads back to the root, where the odd file lies.
    TFtpRequest request = Request("/x/../" + odd);
    // Set by hand so that the result doesn't depend on how the naming helpers treat '?' or '#' in
    // the remote name.
    request.LocalFile = Folder() + "odd.log";
    const TTransferOutcome outcome = FtpDownload(request, {});
    EXPECT_EQ(outcome.End, TTransferEnd::Success) << outcome.Text;
    EXPECT_EQ(ReadWholeFile(request.LocalFile), "odd\n");
}

TEST_F(FtpClientTest, ServerRefusalsAreFailuresWithTheServersReply) {
    struct TCase {
        std::string RemotePath;
        std::string Password;
        // Whether the connected event comes before the failure. A refused password gives none, so
        // the event stands for a completed log-in and not merely an open connection.
        bool Connected;
        std::string ReplyCode;
    };
    const TCase cases[] = {
        {"/logs/missing.log", "s3cret", true, "550"},
        {"/logs/access.log", "wrong", false, "530"},
    };
    for (const TCase& c : cases) {
        TTransferRecorder recorder;
        TFtpRequest request = Request(c.RemotePath);
        request.Password = c.Password;
        const TTransferOutcome outcome = FtpDownload(request, recorder.Events());
        EXPECT_EQ(outcome.End, TTransferEnd::Failure) << c.RemotePath;
        EXPECT_TRUE(outcome.Text.starts_with(c.ReplyCode + " ")) << outcome.Text;
        // Built from outcome.Text, so the event and the returned outcome must carry the same
        // words.
        std::vector<std::string> expected = {"failure " + outcome.Text};
        if (c.Connected)
            expected.insert(expected.begin(), "connected");
        EXPECT_EQ(recorder.Log, expected);
        // No file, whole or partial, is left behind.
        EXPECT_TRUE(Stored().empty());
    }
}

// A log holding just "error" shows that no request got as far as the connected event.
TEST_F(FtpClientTest, RequestsThatCannotWorkEndAsErrorsBeforeConnecting) {
    std::vector<TFtpRequest> requests;
    // An empty path and one ending in a slash name no file. In the third, the CR LF would end the
    // FTP command line and make the rest a second command, a deletion.
    for (const char* remotePath : {"", "/logs/", "/logs/access.log\r\nDELE /logs/access.log"})
        requests.push_back(Request(remotePath));
    requests.push_back(Request("/logs/access.log"));
    requests.back().UserName = "webmaster\r\nDELE /logs/access.log";
    // The name of an empty remote file name: the download folder itself.
    requests.push_back(Request("/logs/access.log"));
    requests.back().LocalFile = Folder();
    // A download folder that cannot exist: its parent is a file.
    requests.push_back(Request("/logs/access.log"));
    // This leaves an empty "file" in the download folder, which is the one entry expected at the
    // end.
    requests.back().LocalFile = downloads_.Write("file", "") + "/access.log";
    requests.push_back(Request("/logs/access.log"));
    requests.back().Host = "127.0.0.1/logs?x";
    requests.push_back(Request("/logs/access.log"));
    requests.back().Host = "";
    for (const TFtpRequest& request : requests) {
        TTransferRecorder recorder;
        const TTransferOutcome outcome = FtpDownload(request, recorder.Events());
        EXPECT_EQ(outcome.End, TTransferEnd::Error) << request.RemotePath;
        EXPECT_FALSE(outcome.Text.empty());
        EXPECT_EQ(recorder.Log, std::vector<std::string>({"error"})) << outcome.Text;
    }
    EXPECT_EQ(Stored(), std::vector<std::string>({"file"}));
    // The log file is still there unchanged, so neither embedded DELE was carried out.
    EXPECT_EQ(ReadWholeFile(root_.Path() / "logs/access.log"), LogText);
}

TEST_F(FtpClientTest, AClosedPortIsAnErrorWithTheClientsText) {
    const TClosedPort closed;
    TTransferRecorder recorder;
    TFtpRequest request = Request("/logs/access.log");
    request.Port = closed.Port();
    const TTransferOutcome outcome = FtpDownload(request, recorder.Events());
    EXPECT_EQ(outcome.End, TTransferEnd::Error);
    // The text has to name the port that was tried.
    EXPECT_NE(outcome.Text.find(std::to_string(closed.Port())), std::string::npos) << outcome.Text;
    EXPECT_EQ(recorder.Log, std::vector<std::string>({"error"}));
    EXPECT_TRUE(Stored().empty());
}

TEST_F(FtpClientTest, ACancelledTransferLeavesNoFile) {
    std::atomic<bool> cancel = false;
    TTransferRecorder recorder;
    TTransferEvents events = recorder.Events();
    // Raising the flag from this callback fixes the moment of cancelling: after the log-in, with
    // the request already under way. It replaces the recorder's own callback, so the log would
    // lack "connected" and is not compared here.
    events.Connected = [&] { cancel = true; };
    events.Cancel = &cancel;
    const TTransferOutcome outcome = FtpDownload(Request("/logs/access.log"), events);
    EXPECT_EQ(outcome.End, TTransferEnd::Error);
    EXPECT_EQ(outcome.Text, "The transfer was cancelled.");
    EXPECT_TRUE(Stored().empty());
}

} // namespace
