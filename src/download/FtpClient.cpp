#include "download/FtpClient.h"

#include "core/Errors.h"
#include "download/CurlTransfer.h"
#include "download/TransferFiles.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstring>
#include <filesystem>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>

namespace {

bool HasControlCharacter(std::string_view text) {
    return std::any_of(text.begin(), text.end(),
                       [](unsigned char c) { return c < 0x20 || c == 0x7f; });
}

// Every byte but letters, digits, "-", "_" and "~" becomes %XX, "/" and "." included: the
// path stays one segment of the address that libcurl neither splits, nor normalises ("."
// and ".."), nor reads options (";type=") from. Decoded, it is the path as typed.
std::string PercentEncode(std::string_view text) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string encoded;
    for (const unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '_' || c == '~') {
            encoded += static_cast<char>(c);
        } else {
            encoded += '%';
            encoded += Hex[c >> 4];
            encoded += Hex[c & 15];
        }
    }
    return encoded;
}

// The address of the file with its parts set one by one, so that no text of one part can
// reach into another. Empty with `error` set when a part is refused.
TUrl MakeUrl(const TFtpRequest& request, std::string& error) {
    TUrl url = NewUrl();
    // An IPv6 address goes into brackets in an address.
    const std::string host = request.Host.find(':') != std::string::npos && request.Host[0] != '['
                                 ? "[" + request.Host + "]"
                                 : request.Host;
    const std::string port = std::to_string(request.Port);
    const std::string path = "/" + PercentEncode(request.RemotePath);
    CURLUcode code = curl_url_set(url.get(), CURLUPART_SCHEME, "ftp", 0);
    if (code == CURLUE_OK && (code = curl_url_set(url.get(), CURLUPART_HOST, host.c_str(), 0)))
        error = "Invalid host \"" + request.Host + "\": ";
    else if (code == CURLUE_OK && (code = curl_url_set(url.get(), CURLUPART_PORT, port.c_str(), 0)))
        error = "Invalid port " + port + ": ";
    else if (code == CURLUE_OK && (code = curl_url_set(url.get(), CURLUPART_PATH, path.c_str(), 0)))
        error = "Invalid remote path: ";
    if (code == CURLUE_OK)
        return url;
    error += curl_url_strerror(code);
    return TUrl(nullptr, &curl_url_cleanup);
}

// In active mode the server opens the data connection, and libcurl accepts whoever reaches
// the announced port first: the check refuses a connection that does not come from the
// address of the control connection, and keeps the text of why.
struct TDataPeerCheck {
    CURL* Handle;
    std::string Refusal;
};

int CheckDataPeer(void* self, curl_socket_t socket, curlsocktype purpose) {
    if (purpose != CURLSOCKTYPE_ACCEPT)
        return CURL_SOCKOPT_OK;
    auto& check = *static_cast<TDataPeerCheck*>(self);
    char* primaryIp = nullptr;
    curl_easy_getinfo(check.Handle, CURLINFO_PRIMARY_IP, &primaryIp);
    const std::string server = primaryIp != nullptr ? primaryIp : "";
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    char shown[INET6_ADDRSTRLEN] = "an unknown address";
    if (getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &length) == 0) {
        const bool v6 = peer.ss_family == AF_INET6;
        const void* address =
            v6 ? static_cast<const void*>(&reinterpret_cast<const sockaddr_in6&>(peer).sin6_addr)
               : &reinterpret_cast<const sockaddr_in&>(peer).sin_addr;
        unsigned char expected[sizeof(in6_addr)];
        if (inet_pton(peer.ss_family, server.c_str(), expected) == 1 &&
            std::memcmp(expected, address, v6 ? sizeof(in6_addr) : sizeof(in_addr)) == 0)
            return CURL_SOCKOPT_OK;
        inet_ntop(peer.ss_family, address, shown, sizeof shown);
    }
    check.Refusal = std::string("The data connection came from ") + shown +
                    ", not from the server at " + server + ": refused.";
    return CURL_SOCKOPT_ERROR;
}

} // namespace

TTransferOutcome FtpDownload(const TFtpRequest& request, const TTransferEvents& events) {
    const auto fail = [&](std::string text) {
        return EndTransfer(events, TTransferEnd::Error, std::move(text));
    };
    if (HasControlCharacter(request.Host) || HasControlCharacter(request.UserName) ||
        HasControlCharacter(request.Password) || HasControlCharacter(request.RemotePath))
        return fail("The host, user name, password or remote path holds a control character.");
    if (request.RemotePath.empty() || request.RemotePath.back() == '/')
        return fail("The remote path names no file: \"" + request.RemotePath + "\"");
    const std::filesystem::path local(request.LocalFile);
    std::error_code ignored;
    if (!local.has_filename() || std::filesystem::is_directory(local, ignored))
        return fail("Cannot create file \"" + request.LocalFile + "\": it is a folder.");
    std::string urlError;
    const TUrl url = MakeUrl(request, urlError);
    if (!url)
        return fail(urlError);

    std::unique_ptr<TTransferFile> part;
    try {
        part = std::make_unique<TTransferFile>(local.parent_path().string(), PartFilePrefix,
                                               PartFileSuffix, false);
    } catch (const EInOutError& error) {
        return fail(error.what());
    }

    std::string lastReply;
    bool connected = false;
    TCurlTransfer transfer(request.Limits, events, part->Stream(), [&](std::string_view line) {
        lastReply = WithoutLineEnd(line);
        // 230: the log-in was accepted, with or without a password.
        if (!connected && lastReply.starts_with("230")) {
            connected = true;
            if (events.Connected)
                events.Connected();
        }
        return true;
    });
    CURL* handle = transfer.Handle();
    curl_easy_setopt(handle, CURLOPT_CURLU, url.get());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "ftp");
    if (request.UseNetrc && request.UserName.empty()) {
        curl_easy_setopt(handle, CURLOPT_NETRC, static_cast<long>(CURL_NETRC_OPTIONAL));
    } else {
        curl_easy_setopt(handle, CURLOPT_USERNAME, request.UserName.c_str());
        curl_easy_setopt(handle, CURLOPT_PASSWORD, request.Password.c_str());
    }
    curl_easy_setopt(handle, CURLOPT_FTPPORT, "-");
    TDataPeerCheck peerCheck{handle, {}};
    curl_easy_setopt(handle, CURLOPT_SOCKOPTFUNCTION, &CheckDataPeer);
    curl_easy_setopt(handle, CURLOPT_SOCKOPTDATA, &peerCheck);
    // The whole path goes to the one retrieve command, with no change of folder.
    curl_easy_setopt(handle, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_NOCWD));
    curl_easy_setopt(handle, CURLOPT_ACCEPTTIMEOUT_MS,
                     static_cast<long>(request.Limits.ConnectTimeoutMs));
    curl_easy_setopt(handle, CURLOPT_SERVER_RESPONSE_TIMEOUT,
                     static_cast<long>(request.Limits.StallSeconds));

    const CURLcode code = transfer.Perform();
    const bool written = part->Close();
    if (!peerCheck.Refusal.empty())
        return fail(peerCheck.Refusal);
    if (code != CURLE_OK) {
        // A reply of class 4 or 5 is the server refusing; anything else is the client's.
        if (code != CURLE_ABORTED_BY_CALLBACK &&
            (lastReply.starts_with('4') || lastReply.starts_with('5')))
            return EndTransfer(events, TTransferEnd::Failure, lastReply);
        return fail(transfer.ErrorText(code));
    }
    if (!written)
        return fail("Cannot write file \"" + request.LocalFile + "\".");
    if (const std::error_code error = MoveFileNoReplace(part->Path(), request.LocalFile))
        return fail("Cannot create file \"" + request.LocalFile + "\": " + error.message());
    part->Keep();
    return EndTransfer(events, TTransferEnd::Success, {}, request.LocalFile);
}
