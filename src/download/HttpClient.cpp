#include "download/HttpClient.h"

#include "core/Errors.h"
#include "download/CurlTransfer.h"
#include "download/TransferFiles.h"

#include <cstdio>
#include <filesystem>
#include <memory>

TTransferOutcome HttpGet(const THttpRequest& request, const TTransferEvents& events) {
    const auto fail = [&](std::string text) {
        return EndTransfer(events, TTransferEnd::Error, std::move(text));
    };
    std::unique_ptr<TTransferFile> body;
    std::unique_ptr<TTransferFile> header;
    try {
        const std::string folder = request.TempFolder.empty()
                                       ? std::filesystem::temp_directory_path().string()
                                       : request.TempFolder;
        body = std::make_unique<TTransferFile>(folder, "qlx", "", true);
        header = std::make_unique<TTransferFile>(folder, "qlx", "", true);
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
    curl_easy_setopt(handle, CURLOPT_URL, request.Address.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    if (request.UseNetrc)
        curl_easy_setopt(handle, CURLOPT_NETRC, static_cast<long>(CURL_NETRC_OPTIONAL));

    const CURLcode code = transfer.Perform();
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
