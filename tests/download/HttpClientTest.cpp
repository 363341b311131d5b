// The HTTP client against a real web server on 127.0.0.1, and the storing of what it
// fetched by the naming rule.

#include "download/HttpClient.h"
#include "TestServer.h"
#include "TransferRecorder.h"
#include "core/Helpers.h"
#include "download/DownloadRules.h"
#include "download/TransferFiles.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>

namespace {

constexpr const char* LogText =
    "127.0.0.1 - - [10/Oct/2000:13:55:36 -0700] \"GET /a.gif HTTP/1.0\" 200 2326\r\n";

// A body passes through three folders: the server reads it from root_, HttpGet writes it to temp_
// under a name of its own, and Store() moves it to downloads_ under its final name. Keeping them
// apart lets a test check separately what the client left behind and what was stored.
class HttpClientTest : public ::testing::Test {
  protected:
    HttpClientTest() {
        std::filesystem::create_directories(root_.Path() / "logs");
        root_.Write("logs/access.log", LogText);
        server_ = std::make_unique<TTestServer>("http_server.py",
                                                std::vector<std::string>{root_.Path().string()});
    }

    // The path must begin with "/", as it follows the port number directly.
    std::string Address(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(server_->Port()) + path;
    }

    // Unlike an FTP request, this names only a folder. The file the client made there is known
    // from outcome.File.
    THttpRequest Request(const std::string& address) const {
        THttpRequest request;
        request.Address = address;
        request.Folder = temp_.Path().string();
        return request;
    }

    // The HTTP window's storing step: the body goes to the download folder under the
    // name the address ends in. The target, or nothing when the move failed.
    std::optional<std::string> Store(const TTransferOutcome& outcome,
                                     const std::string& address) const {
        const std::string target =
            MakeDownloadFileName(downloads_.Path().string() + "/", ExtractUrlFileName(address));
        // A result that tests as true means the move failed. The body then stays where HttpGet put
        // it.
        if (MoveFileNoReplace(outcome.File, target))
            return std::nullopt;
        return target;
    }

    static std::vector<std::string> Names(const TTempDir& dir) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    TTempDir root_;
    TTempDir temp_;
    TTempDir downloads_;
    std::unique_ptr<TTestServer> server_;
};

TEST_F(HttpClientTest, A200AnswerIsStoredWithAndWithoutAnnouncedLength) {
    // Typed as std::int64_t so that it forms the same pair type as the 0L below; a braced list of
    // differing pair types would not compile.
    const std::int64_t size = std::string_view(LogText).size();
    // An answer without a length is expected to announce 0. All three paths end in access.log, so
    // storing them one after another gives the plain name, then counters 0 and 1.
    for (const auto& [path, announced] :
         {std::pair("/logs/access.log", size), std::pair("/nolength/logs/access.log", 0L),
          std::pair("/redirect/logs/access.log", size)}) {
        TTransferRecorder recorder;
        const std::string address = Address(path);
        const TTransferOutcome outcome = HttpGet(Request(address), recorder.Events());
        // Stops the test on failure, since the lines below rely on outcome.File naming a fetched
        // body.
        ASSERT_EQ(outcome.End, TTransferEnd::Success) << path << ": " << outcome.Text;
        EXPECT_EQ(recorder.Log, std::vector<std::string>({"connected", "success " + outcome.File}));
        EXPECT_EQ(recorder.Received, size);
        // Every announced value must equal the expected one, not just the last. For the redirected
        // address, a length belonging to the redirect answer itself would show up here.
        EXPECT_EQ(std::count(recorder.AllAnnounced.begin(), recorder.AllAnnounced.end(), announced),
                  recorder.AllAnnounced.size())
            << path;
        // The body alone is left in the request's folder, as a part file.
        EXPECT_EQ(Names(temp_),
                  std::vector<std::string>({std::filesystem::path(outcome.File).filename()}));
        EXPECT_TRUE(Names(temp_)[0].starts_with(PartFilePrefix));
        EXPECT_TRUE(Names(temp_)[0].ends_with(PartFileSuffix));
        EXPECT_EQ(ReadWholeFile(outcome.File), LogText);
        // Moving the body out also empties temp_, which the next round needs for its check that a
        // single file is there.
        EXPECT_TRUE(Store(outcome, address));
    }
    EXPECT_TRUE(Names(temp_).empty());
    EXPECT_EQ(Names(downloads_),
              std::vector<std::string>({"access.log", "access0.log", "access1.log"}));
}

// The server did answer, so "connected" is logged and the result is a Failure, not an Error. The
// body of the error answer must not stay behind as a file.
TEST_F(HttpClientTest, AnErrorStatusIsAFailureWithTheStatusLine) {
    TTransferRecorder recorder;
    const TTransferOutcome outcome =
        HttpGet(Request(Address("/logs/missing.log")), recorder.Events());
    EXPECT_EQ(outcome.End, TTransferEnd::Failure);
    EXPECT_EQ(outcome.Text, "HTTP/1.0 404 File not found");
    EXPECT_EQ(recorder.Log, std::vector<std::string>({"connected", "failure " + outcome.Text}));
    EXPECT_TRUE(Names(temp_).empty());
}

TEST_F(HttpClientTest, ANameThatCannotBeStoredAddsNothing) {
    // An address ending in "/" names the download folder itself; a name of more than 255
    // bytes is longer than a file name can be.
    for (const std::string& path :
         {std::string("/logs/"), "/any/" + std::string(300, 'a') + ".log"}) {
        // The fetch itself succeeds for both paths; only the storing fails. The second name has
        // 300 + 4 = 304 bytes, above the limit of 255.
        const std::string address = Address(path);
        const TTransferOutcome outcome = HttpGet(Request(address), {});
        ASSERT_EQ(outcome.End, TTransferEnd::Success) << outcome.Text;
        EXPECT_FALSE(Store(outcome, address)) << path;
        // A failed move must leave the fetched body in place, so the test removes it itself.
        EXPECT_TRUE(std::filesystem::exists(outcome.File));
        std::filesystem::remove(outcome.File);
    }
    EXPECT_TRUE(Names(downloads_).empty());
}

TEST_F(HttpClientTest, NoConnectionOrAForeignSchemeIsAnErrorWithTheClientsText) {
    const TClosedPort closed;
    const std::string closedAddress =
        "http://127.0.0.1:" + std::to_string(closed.Port()) + "/logs/access.log";
    const std::string ftpAddress =
        "ftp://127.0.0.1:" + std::to_string(server_->Port()) + "/http://logs/access.log";
    for (const std::string& address :
         {closedAddress, ftpAddress,
          "file://" + root_.Path().string() + "/logs/access.log?http://"}) {
        TTransferRecorder recorder;
        const TTransferOutcome outcome = HttpGet(Request(address), recorder.Events());
        EXPECT_EQ(outcome.End, TTransferEnd::Error) << address;
        EXPECT_FALSE(outcome.Text.empty());
        EXPECT_EQ(recorder.Log, std::vector<std::string>({"error"})) << address;
    }
    EXPECT_TRUE(Names(temp_).empty());
}

// The same stalling address is ended in two ways: first by the one-second stall limit, then by the
// cancel flag.
TEST_F(HttpClientTest, AStalledOrCancelledTransferEndsWithAnError) {
    std::atomic<bool> cancel = false;
    for (const bool cancelled : {false, true}) {
        TTransferRecorder recorder;
        TTransferEvents events = recorder.Events();
        THttpRequest request = Request(Address("/stall"));
        if (cancelled) {
            events.PacketRecvd = [&](std::int64_t received, std::int64_t) {
                // Cancelling waits for the first bytes, so the transfer is stopped partway through
                // a body and not before it began.
                cancel = received > 0;
            };
            events.Cancel = &cancel;
        } else {
            request.Limits.StallSeconds = 1;
        }
        const TTransferOutcome outcome = HttpGet(request, events);
        EXPECT_EQ(outcome.End, TTransferEnd::Error);
        if (cancelled) {
            EXPECT_EQ(outcome.Text, "The transfer was cancelled.");
        }
        // Only PacketRecvd was replaced, so the recorder still logs the connection and the end in
        // both rounds.
        EXPECT_EQ(recorder.Log, std::vector<std::string>({"connected", "error"}));
        // Checked in each round: a partly received body must be gone however the transfer was
        // ended.
        EXPECT_TRUE(Names(temp_).empty());
    }
}

} // namespace
