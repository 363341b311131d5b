#include "download/HttpClient.h"

#include "core/Errors.h"
#include "core/SameText.h"
#include "download/CurlTransfer.h"
#include "download/TransferFiles.h"

#include <cstdio>
#include <memory>

namespace {

constexpr int MaxRedirects = 10;

// The scheme and host of an address as libcurl reads it; empty when it does not parse.
struct TOrigin {
    std::string Scheme;
    std::string Host;
};

TOrigin OriginOf(const std::string& address) {
    const TUrl url = NewUrl();
    TOrigin origin;
    if (curl_url_set(url.get(), CURLUPART_URL, address.c_str(), CURLU_GUESS_SCHEME) == CURLUE_OK) {
        GetUrlPart(url, CURLUPART_SCHEME, 0, origin.Scheme);
        GetUrlPart(url, CURLUPART_HOST, 0, origin.Host);
    }
    return origin;
}

} // namespace

TTransferOutcome HttpGet(const THttpRequest& request, const TTransferEvents& events) {
    const auto fail = [&](std::string text) {
        return EndTransfer(events, TTransferEnd::Error, std::move(text));
    };
    std::unique_ptr<TTransferFile> body;
    std::unique_ptr<TTransferFile> header;
    try {
        body =
            std::make_unique<TTransferFile>(request.Folder, PartFilePrefix, PartFileSuffix, false);
        header =
            std::make_unique<TTransferFile>(request.Folder, PartFilePrefix, PartFileSuffix, true);
    } catch (const std::exception& error) {
        return fail(error.what());
    }

    std::string statusLine;
    bool connected = false;
    TCurlTransfer transfer(request.Limits, events, body->Stream(), [&](std::string_view line) {
        if (!connected) {
            connected = true;
            if (events.Connected)
                events.Connected();
        }
        // Each answer of a redirect chain begins with its status line; the last one counts.
        if (line.starts_with("HTTP/"))
            statusLine = WithoutLineEnd(line);
        return std::fwrite(line.data(), 1, line.size(), header->Stream()) == line.size();
    });
    CURL* handle = transfer.Handle();
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are followed here, not by libcurl, which would look up ~/.netrc anew for
    // every host it is sent to.
    const std::string firstHost = OriginOf(request.Address).Host;
    std::string address = request.Address;
    CURLcode code = CURLE_OK;
    for (int redirects = 0;; ++redirects) {
        const TOrigin origin = OriginOf(address);
        // The credentials of ~/.netrc go to the host they were looked up for alone, and over
        // plain http only where the request's own address was http: a redirect from https
        // to http is refused.
        const bool netrc = request.UseNetrc && SameText(origin.Host, firstHost);
        curl_easy_setopt(handle, CURLOPT_URL, address.c_str());
        curl_easy_setopt(handle, CURLOPT_NETRC,
                         static_cast<long>(netrc ? CURL_NETRC_OPTIONAL : CURL_NETRC_IGNORED));
        code = transfer.Perform();
        char* location = nullptr;
        if (code != CURLE_OK || curl_easy_getinfo(handle, CURLINFO_REDIRECT_URL, &location) ||
            location == nullptr)
            break;
        if (redirects == MaxRedirects)
            return fail("The server redirected more than " + std::to_string(MaxRedirects) +
                        " times.");
        if (origin.Scheme == "https" && OriginOf(location).Scheme == "http")
            return fail("The server redirected from an https address to a plain http one, "
                        "which would not be encrypted: refused.");
        address = location;
        if (!transfer.Restart())
            return fail("Cannot write file \"" + body->Path() + "\".");
    }
    const bool written = body->Close();
    if (code != CURLE_OK)
        return fail(transfer.ErrorText(code));
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status > 299)
        return EndTransfer(events, TTransferEnd::Failure, statusLine);
    if (!written)
        return fail("Cannot write file \"" + body->Path() + "\".");
    body->Keep();
    return EndTransfer(events, TTransferEnd::Success, {}, body->Path());
}
