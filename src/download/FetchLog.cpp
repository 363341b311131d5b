#include "download/FetchLog.h"

#include "core/Helpers.h"
#include "download/DownloadRules.h"
#include "download/FtpClient.h"
#include "download/HttpClient.h"
#include "download/TransferFiles.h"

#include <curl/curl.h>

#include <cstdio>
#include <memory>

namespace {

using TUrl = std::unique_ptr<CURLU, decltype(&curl_url_cleanup)>;

// One part of a parsed address; empty when the address has none.
std::string UrlPart(const TUrl& url, CURLUPart part, unsigned int flags) {
    char* text = nullptr;
    if (curl_url_get(url.get(), part, &text, flags) != CURLUE_OK)
        return {};
    std::string value = text;
    curl_free(text);
    return value;
}

TFetchOutcome FetchHttp(const std::string& address, const std::string& folder) {
    THttpRequest request;
    request.Address = address;
    request.UseNetrc = true;
    const TTransferOutcome outcome = HttpGet(request, {});
    if (outcome.End != TTransferEnd::Success)
        return {{}, outcome.Text};
    // The name comes from the shown form, so that an address of a host alone cannot put
    // its password into a file name.
    const std::string target =
        MakeDownloadFileName(folder, ExtractUrlFileName(MaskPassword(address)));
    if (const std::error_code error = MoveFileNoReplace(outcome.File, target)) {
        std::remove(outcome.File.c_str());
        return {{}, "cannot store \"" + target + "\": " + error.message()};
    }
    return {target, {}};
}

TFetchOutcome FetchFtp(const TUrl& url, const std::string& folder) {
    TFtpRequest request;
    request.Host = UrlPart(url, CURLUPART_HOST, 0);
    request.Port = std::stoi(UrlPart(url, CURLUPART_PORT, CURLU_DEFAULT_PORT));
    request.UserName = UrlPart(url, CURLUPART_USER, CURLU_URLDECODE);
    request.Password = UrlPart(url, CURLUPART_PASSWORD, CURLU_URLDECODE);
    // The first "/" only separates the path from the host.
    request.RemotePath = UrlPart(url, CURLUPART_PATH, CURLU_URLDECODE).substr(1);
    request.LocalFile = MakeDownloadFileName(folder, ExtractUrlFileName(request.RemotePath));
    request.UseNetrc = true;
    const TTransferOutcome outcome = FtpDownload(request, {});
    if (outcome.End != TTransferEnd::Success)
        return {{}, outcome.Text};
    return {outcome.File, {}};
}

} // namespace

TFetchOutcome FetchLog(const std::string& address, const std::string& folder) {
    TUrl url(curl_url(), &curl_url_cleanup);
    if (!url)
        throw std::bad_alloc();
    if (const CURLUcode code = curl_url_set(url.get(), CURLUPART_URL, address.c_str(), 0))
        return {{}, curl_url_strerror(code)};
    const std::string scheme = UrlPart(url, CURLUPART_SCHEME, 0);
    if (scheme == "http" || scheme == "https")
        return FetchHttp(address, folder);
    if (scheme == "ftp")
        return FetchFtp(url, folder);
    return {{}, "only http://, https:// and ftp:// addresses are fetched"};
}
