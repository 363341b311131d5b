/*
 * Runs a client's requests on one libcurl easy handle, driven through a multi handle so that a
 * single deadline covers them together. Perform alternates between work and waiting; from inside
 * it libcurl calls HeaderLine, Write and Progress, which pass on the server's lines, store the
 * data and look for a cancel. What they note in the object, such as a file grown too large,
 * ErrorText later weighs with the result code. Restart empties the file between requests, as
 * Perform does not. The free functions take addresses apart and report how a transfer ended.
 */
#include "download/CurlTransfer.h"

#include "core/Helpers.h"

#include <algorithm>
#include <mutex>
#include <new>
#include <unistd.h>

// The deadline starts here, not at the first Perform. `events` is kept by reference and `file` is
// not closed by this class, so both must outlive the object.
TCurlTransfer::TCurlTransfer(const TTransferLimits& limits, const TTransferEvents& events,
                             std::FILE* file, std::function<bool(std::string_view line)> onLine)
    : events_(events), onLine_(std::move(onLine)), file_(file), maxFileBytes_(limits.MaxFileBytes),
      totalSeconds_(limits.TotalSeconds),
      deadline_(std::chrono::steady_clock::now() + std::chrono::seconds(limits.TotalSeconds)) {
    // Before the first handle and only once, whichever thread gets here first.
    static std::once_flag initialised;
    std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    multi_ = curl_multi_init();
    if (multi_ == nullptr)
        throw std::bad_alloc();
    handle_ = curl_easy_init();
    if (handle_ == nullptr) {
        // The destructor does not run for a constructor that throws, so the multi handle is
        // released by hand.
        curl_multi_cleanup(multi_);
        throw std::bad_alloc();
    }
    // Keeps libcurl from using signals for its time-outs, which would be unsuitable in a program
    // with several threads.
    curl_easy_setopt(handle_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle_, CURLOPT_ERRORBUFFER, errorBuffer_);
    curl_easy_setopt(handle_, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(limits.ConnectTimeoutMs));
    // Together with the next option this is the stall rule: less than 1 byte per second for
    // StallSeconds ends the request as timed out.
    curl_easy_setopt(handle_, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(handle_, CURLOPT_LOW_SPEED_TIME, static_cast<long>(limits.StallSeconds));
    curl_easy_setopt(handle_, CURLOPT_HEADERFUNCTION, &TCurlTransfer::HeaderLine);
    curl_easy_setopt(handle_, CURLOPT_HEADERDATA, this);
    // libcurl calls the progress function only with this switched off, and the cancel check lives
    // there.
    curl_easy_setopt(handle_, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle_, CURLOPT_XFERINFOFUNCTION, &TCurlTransfer::Progress);
    curl_easy_setopt(handle_, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(handle_, CURLOPT_WRITEFUNCTION, &TCurlTransfer::Write);
    curl_easy_setopt(handle_, CURLOPT_WRITEDATA, this);
    // Refuses a file whose announced size is over the limit; Write counts the bytes itself, for a
    // size that was not announced.
    curl_easy_setopt(handle_, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxFileBytes_));
}

TCurlTransfer::~TCurlTransfer() {
    curl_easy_cleanup(handle_);
    curl_multi_cleanup(multi_);
}

namespace {

// Meant for failures only: CURLM_OK would come out as CURLE_FAILED_INIT.
CURLcode FromMultiCode(CURLMcode code) {
    return code == CURLM_OUT_OF_MEMORY ? CURLE_OUT_OF_MEMORY : CURLE_FAILED_INIT;
}

} // namespace

CURLcode TCurlTransfer::Perform() {
    // The text of an earlier request must not explain this one. The deadline is left as it is, so
    // a second request gets only the time the first one left over.
    errorBuffer_[0] = '\0';
    staleErrorText_ = false;
    pastDeadline_ = false;
    // libcurl's own time-out of a request would count from its start in whole milliseconds
    // rounded either way, by a clock of its own, and might end the request a little before
    // the deadline, under a text that does not name the limit: the deadline is kept here.
    if (const CURLMcode added = curl_multi_add_handle(multi_, handle_))
        return FromMultiCode(added);
    CURLcode code = CURLE_OK;
    for (;;) {
        int running = 0;
        if (const CURLMcode performed = curl_multi_perform(multi_, &running)) {
            code = FromMultiCode(performed);
            break;
        }
        if (running == 0) {
            code = CURLE_FAILED_INIT; // unless libcurl tells how the request ended
            int queued = 0;
            // The result is copied out here because a message does not survive the removal of its
            // handle from the multi handle.
            while (const CURLMsg* message = curl_multi_info_read(multi_, &queued))
                if (message->msg == CURLMSG_DONE && message->easy_handle == handle_)
                    code = message->data.result;
            break;
        }
        // Checked after the work and the test for an end, so a request that finishes in this round
        // keeps its own result even if the deadline has just passed.
        const auto left = deadline_ - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero()) {
            pastDeadline_ = true;
            code = CURLE_OPERATION_TIMEDOUT;
            break;
        }
        // Woken no later than the deadline, nor than a second from now, which the cancel
        // check needs; libcurl wakes sooner for its own timers and the sockets.
        const auto wait = std::min<std::chrono::milliseconds::rep>(
            std::chrono::ceil<std::chrono::milliseconds>(left).count(), 1000);
        // Rounding up keeps the loop from spinning at the end: 0.4 ms left waits 1 ms, not 0. With
        // 2500 ms left the wait is 1000 ms.
        if (const CURLMcode polled =
                curl_multi_poll(multi_, nullptr, 0, static_cast<int>(wait), nullptr)) {
            code = FromMultiCode(polled);
            break;
        }
    }
    // Every way out of the loop passes here: the handle must be free to be added again by the next
    // Perform.
    curl_multi_remove_handle(multi_, handle_);
    return code;
}

// The rewind comes first because it also flushes buffered bytes; flushed after the truncation,
// they would land in the emptied file. With the count at zero, the next answer may use the whole
// size limit again.
bool TCurlTransfer::Restart() {
    written_ = 0;
    std::rewind(file_);
    return ftruncate(fileno(file_), 0) == 0;
}

// The order decides which cause is named: a cancel first, then the size, then the deadline, and
// libcurl's own text last.
std::string TCurlTransfer::ErrorText(CURLcode code) const {
    if (code == CURLE_ABORTED_BY_CALLBACK)
        return "The transfer was cancelled.";
    // The flag is needed because a stop by Write reaches here as a plain write error.
    if (tooLarge_ || code == CURLE_FILESIZE_EXCEEDED)
        return "The transfer was stopped: the file is larger than " +
               FormatByteSize(maxFileBytes_) + ", the most a log file may hold.";
    // A time-out of libcurl's own (the stall rule, a connection, an FTP reply, the server's
    // data connection) that came once the deadline had passed is the deadline's too.
    const bool timedOut = code == CURLE_OPERATION_TIMEDOUT || code == CURLE_FTP_ACCEPT_TIMEOUT;
    if (pastDeadline_ || (timedOut && std::chrono::steady_clock::now() >= deadline_))
        return "The transfer was stopped: it took longer than " + std::to_string(totalSeconds_) +
               (totalSeconds_ == 1 ? " second" : " seconds") + ", the longest a download may take.";
    // A stale text gives way to the general text of the code.
    return errorBuffer_[0] != '\0' && !staleErrorText_ ? errorBuffer_ : curl_easy_strerror(code);
}

std::size_t TCurlTransfer::HeaderLine(char* data, std::size_t size, std::size_t count, void* self) {
    auto& transfer = *static_cast<TCurlTransfer*>(self);
    transfer.NoteProgress();
    // Returning a short count makes libcurl stop with a write error.
    return transfer.onLine_(std::string_view(data, size * count)) ? size * count : 0;
}

std::size_t TCurlTransfer::Write(char* data, std::size_t size, std::size_t count, void* self) {
    auto& transfer = *static_cast<TCurlTransfer*>(self);
    transfer.NoteProgress();
    // The room left is compared, not a sum that could overflow. With a limit of 100 and 90
    // written, a block of 10 fits, while one of 11 is refused whole.
    const std::size_t bytes = size * count;
    // Returning a short count makes libcurl stop with a write error.
    if (static_cast<std::int64_t>(bytes) > transfer.maxFileBytes_ - transfer.written_) {
        transfer.tooLarge_ = true;
        return 0;
    }
    // A short write, as on a full disk, is returned as it is and so stops the transfer too, with
    // tooLarge_ still false.
    const std::size_t written = std::fwrite(data, 1, bytes, transfer.file_);
    transfer.written_ += static_cast<std::int64_t>(written);
    return written;
}

// Called before a line or block is handled: a text already in the buffer then came from a step the
// transfer survived. The mark holds until the next Perform.
void TCurlTransfer::NoteProgress() {
    if (errorBuffer_[0] != '\0')
        staleErrorText_ = true;
}

// Runs on the thread that is in Perform. Returning 1 makes libcurl end the request with
// CURLE_ABORTED_BY_CALLBACK, which ErrorText reports as cancelled.
int TCurlTransfer::Progress(void* self, curl_off_t announced, curl_off_t received, curl_off_t,
                            curl_off_t) {
    auto& transfer = *static_cast<TCurlTransfer*>(self);
    if (transfer.events_.Cancel != nullptr && transfer.events_.Cancel->load())
        return 1;
    // libcurl calls this also when nothing has moved, so the event is raised only for changed
    // figures.
    if (received != transfer.lastReceived_ || announced != transfer.lastAnnounced_) {
        transfer.lastReceived_ = received;
        transfer.lastAnnounced_ = announced;
        if (transfer.events_.PacketRecvd)
            transfer.events_.PacketRecvd(received, announced);
    }
    return 0;
}

TUrl NewUrl() {
    TUrl url(curl_url(), &curl_url_cleanup);
    if (!url)
        throw std::bad_alloc();
    return url;
}

// `value` is overwritten in either case, with an empty text on failure. Only a missing user or
// password is turned into success; other codes reach the caller.
CURLUcode GetUrlPart(const TUrl& url, CURLUPart part, unsigned int flags, std::string& value) {
    char* text = nullptr;
    const CURLUcode code = curl_url_get(url.get(), part, &text, flags);
    value = code == CURLUE_OK ? text : "";
    curl_free(text);
    return code == CURLUE_NO_USER || code == CURLUE_NO_PASSWORD ? CURLUE_OK : code;
}

// Removes any run of CR and LF at the end, so "230 OK\r\n" gives "230 OK". The result points into
// the caller's text and is valid only as long as that is.
std::string_view WithoutLineEnd(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    return line;
}

// The outcome is built first, so the event receives the very strings that are returned. At most
// one event is called, and an unset one is skipped.
TTransferOutcome EndTransfer(const TTransferEvents& events, TTransferEnd end, std::string text,
                             std::string file) {
    TTransferOutcome outcome{end, std::move(text), std::move(file)};
    switch (end) {
    case TTransferEnd::Success:
        if (events.Success)
            events.Success(outcome.File);
        break;
    case TTransferEnd::Failure:
        if (events.Failure)
            events.Failure(outcome.Text);
        break;
    case TTransferEnd::Error:
        if (events.Error)
            events.Error(outcome.Text);
        break;
    }
    return outcome;
}
