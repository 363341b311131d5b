#pragma once
// What the download clients have in common: how long they wait, the events they report,
// and how a transfer ended.
//
// A client runs one transfer synchronously on the calling thread (a window calls it on a
// worker thread and hands the events on to its own thread). The events are called on
// that thread, in this order: Connected at most once, PacketRecvd whenever the figures
// change, then exactly one of Success, Failure and Error. The same end is also returned.

#include "core/Settings.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

// The most a fetched file may hold unless a request says otherwise: generous for a log
// file, yet a bound for a server whose answer never ends.
inline constexpr std::int64_t DefaultMaxFileBytes = std::int64_t{16} << 30; // 16 GB

struct TTransferLimits {
    // Resolving the host and opening a connection, the control connection and (in active
    // FTP mode) the server's data connection alike.
    std::int32_t ConnectTimeoutMs = 5000;
    // A transfer that moves less than one byte a second for this long ends with an error,
    // as does an FTP server that leaves a command unanswered this long.
    std::int32_t StallSeconds = 30;
    // A transfer that has not ended this many seconds after it began ends with an error, so
    // that a server sending just enough to pass the stall rule cannot hold it for ever.
    std::int32_t TotalSeconds = DownloadTimeoutSetting.Default;
    // A file announced larger than this is refused, and a transfer whose file grows beyond
    // it is stopped; either ends with an error. (Beyond the size the server announced,
    // libcurl itself reads nothing.)
    std::int64_t MaxFileBytes = DefaultMaxFileBytes;
};

struct TTransferEvents {
    // The server answered: for FTP, the log-in was accepted; for HTTP, the first line of
    // the answer arrived. A Failure or Error before it means no connection was made.
    std::function<void()> Connected;
    // Bytes of the file received so far and the size the server announced (0 when none).
    std::function<void(std::int64_t received, std::int64_t announced)> PacketRecvd;
    // The file was fetched whole; `file` holds it.
    std::function<void(const std::string& file)> Success;
    // The server refused: `reply` is its answer ("550 No such file or directory.",
    // "HTTP/1.0 404 File not found").
    std::function<void(const std::string& reply)> Failure;
    // The client could not go on (no connection, time-out, stall, write error, cancel):
    // `text` is the client's own text.
    std::function<void(const std::string& text)> Error;
    // Set from any thread to cancel; checked at least once a second during the transfer.
    const std::atomic<bool>* Cancel = nullptr;
};

enum class TTransferEnd { Success, Failure, Error };

struct TTransferOutcome {
    TTransferEnd End = TTransferEnd::Error;
    // Failure: the server's reply; Error: the client's text; Success: empty.
    std::string Text;
    // Success: the file that holds what was fetched.
    std::string File;
};
