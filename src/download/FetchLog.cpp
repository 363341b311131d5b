#include "download/FetchLog.h"

#include "core/Helpers.h"
#include "download/CurlTransfer.h"
#include "download/DownloadRules.h"
#include "download/FtpClient.h"
#include "download/HttpClient.h"
#include "download/TransferFiles.h"

#include <curl/curl.h>

#include <cstdio>
#include <tuple>

namespace {

// `address` is the fetch's address with its credentials complete.
TFetchOutcome FetchHttp(const std::string& address, const TFetchRequest& fetch) {
    THttpRequest request;
    request.Address = address;
    request.Folder = fetch.Folder;
    request.UseNetrc = true;
    request.Limits = fetch.Limits;
    const TTransferOutcome outcome = HttpGet(request, {});
    if (outcome.End != TTransferEnd::Success)
        return {{}, outcome.Text};
    // The name comes from the shown form, so that an address of a host alone cannot put
    // its password into a file name.
    const std::string target =
        MakeDownloadFileName(fetch.Folder, ExtractUrlFileName(MaskPassword(fetch.Address)));
    if (const std::error_code error = MoveFileNoReplace(outcome.File, target)) {
        std::remove(outcome.File.c_str());
        return {{}, "cannot store \"" + target + "\": " + error.message()};
    }
    return {target, {}};
}

TFetchOutcome FetchFtp(const TUrl& url, const TFetchRequest& fetch) {
    TFtpRequest request;
    std::string port;
    std::string path;
    const std::tuple<CURLUPart, unsigned int, std::string*> parts[] = {
        {CURLUPART_HOST, 0, &request.Host},
        {CURLUPART_PORT, CURLU_DEFAULT_PORT, &port},
        {CURLUPART_USER, CURLU_URLDECODE, &request.UserName},
        {CURLUPART_PASSWORD, CURLU_URLDECODE, &request.Password},
        {CURLUPART_PATH, CURLU_URLDECODE, &path},
    };
    // Such a part refuses the address with the text of one that does not parse.
    for (const auto& [part, flags, value] : parts)
        if (const CURLUcode code = GetUrlPart(url, part, flags, *value))
            return {{}, curl_url_strerror(code)};
    request.Port = std::stoi(port);
    // The first "/" only separates the path from the host.
    request.RemotePath = path.substr(1);
    request.LocalFile = MakeDownloadFileName(fetch.Folder, ExtractUrlFileName(request.RemotePath));
    request.UseNetrc = true;
    request.Limits = fetch.Limits;
    const TTransferOutcome outcome = FtpDownload(request, {});
    if (outcome.End != TTransferEnd::Success)
        return {{}, outcome.Text};
    return {outcome.File, {}};
}

} // namespace

TFetchOutcome FetchLog(const TFetchRequest& fetch) {
    const TUrl url = NewUrl();
    if (const CURLUcode code = curl_url_set(url.get(), CURLUPART_URL, fetch.Address.c_str(), 0))
        return {{}, curl_url_strerror(code)};
    std::string scheme;
    std::string user;
    std::string password;
    for (const auto& [part, value] :
         {std::pair(CURLUPART_SCHEME, &scheme), std::pair(CURLUPART_USER, &user),
          std::pair(CURLUPART_PASSWORD, &password)})
        GetUrlPart(url, part, 0, *value);
    // The separate password joins the address, which then goes to libcurl whole.
    std::string address = fetch.Address;
    if (!user.empty() && password.empty() && fetch.Password) {
        curl_url_set(url.get(), CURLUPART_PASSWORD, fetch.Password->c_str(), CURLU_URLENCODE);
        GetUrlPart(url, CURLUPART_URL, 0, address);
    }
    if (scheme == "http" || scheme == "https")
        return FetchHttp(address, fetch);
    if (scheme == "ftp")
        return FetchFtp(url, fetch);
    return {{}, "only http://, https:// and ftp:// addresses are fetched"};
}
