#pragma once
// The libcurl side that both clients share: one easy handle with the time limits, the
// progress figures, the cancel check and the server's lines, and the end of a transfer.

#include "download/Transfer.h"

#include <curl/curl.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class TCurlTransfer {
  public:
    // The fetched file goes to `file`, up to the limits' MaxFileBytes. `onLine` gets each
    // line the server sends besides the data (the FTP replies, the HTTP header lines), as
    // received, line end included.
    TCurlTransfer(const TTransferLimits& limits, const TTransferEvents& events, std::FILE* file,
                  std::function<bool(std::string_view line)> onLine);
    ~TCurlTransfer();
    TCurlTransfer(const TCurlTransfer&) = delete;
    TCurlTransfer& operator=(const TCurlTransfer&) = delete;

    CURL* Handle() const { return handle_; }
    // Runs the request the handle is set up for. The limits' TotalSeconds count from the
    // object's creation, over all its requests together; at that deadline the request is
    // stopped with CURLE_OPERATION_TIMEDOUT.
    CURLcode Perform();
    // Empties the file for the answer of a next request; false when it cannot be emptied.
    bool Restart();
    // The client's own text for what Perform returned: libcurl's text of this failure when
    // it wrote one, else the text of the code.
    std::string ErrorText(CURLcode code) const;

  private:
    static std::size_t HeaderLine(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t Write(char* data, std::size_t size, std::size_t count, void* self);
    static int Progress(void* self, curl_off_t announced, curl_off_t received, curl_off_t,
                        curl_off_t);
    // Notes a text in the error buffer as stale once the server's lines or data go on.
    void NoteProgress();

    // The multi handle runs the requests, so that the deadline is kept here, by this
    // clock, not by libcurl's timer; its connections last from one request to the next.
    CURLM* multi_;
    CURL* handle_;
    const TTransferEvents& events_;
    std::function<bool(std::string_view)> onLine_;
    // libcurl keeps the first text of a transfer here, also one of a step that did not end
    // it (accepting the data connection of active FTP writes one): a text after which the
    // transfer went on does not belong to its end.
    char errorBuffer_[CURL_ERROR_SIZE] = {};
    bool staleErrorText_ = false;
    std::FILE* file_;
    std::int64_t maxFileBytes_;
    std::int32_t totalSeconds_;
    std::chrono::steady_clock::time_point deadline_;
    bool pastDeadline_ = false; // Perform stopped the request at the deadline
    std::int64_t written_ = 0;
    bool tooLarge_ = false;
    curl_off_t lastReceived_ = 0;
    curl_off_t lastAnnounced_ = 0;
};

using TUrl = std::unique_ptr<CURLU, decltype(&curl_url_cleanup)>;

// A new address without parts. Throws std::bad_alloc.
TUrl NewUrl();

// One part of a parsed address into `value`, decoded when `flags` say so. A part the
// address does not have (a user, a password) is empty; a part that cannot be had keeps its
// code: decoded, it would hold a control character.
CURLUcode GetUrlPart(const TUrl& url, CURLUPart part, unsigned int flags, std::string& value);

// The line without its CR LF.
std::string_view WithoutLineEnd(std::string_view line);

// Reports the end through its event and returns it.
TTransferOutcome EndTransfer(const TTransferEvents& events, TTransferEnd end, std::string text,
                             std::string file = {});
