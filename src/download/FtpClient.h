#pragma once
// The FTP client: fetches one file in active mode (the client announces a data port of its
// own; no passive mode). The data connection is taken only from the address the control
// connection goes to.

#include "download/Transfer.h"

#include <cstdint>
#include <string>

struct TFtpRequest {
    std::string Host; // host name or address
    std::int32_t Port = 21;
    std::string UserName;
    std::string Password;
    // Sent byte for byte as the argument of the one retrieve command, nothing interpreted:
    // "logs/access.log" is taken from the log-in folder, "/logs/access.log" from the root.
    std::string RemotePath;
    // Where the file goes. It appears there only whole: the data is written to a hidden
    // file in the same folder that replaces nothing and takes this name on success.
    std::string LocalFile;
    // Without a user name, take the log-in for the host from ~/.netrc, if it has one.
    bool UseNetrc = false;
    TTransferLimits Limits;
};

// Logs in, fetches RemotePath in binary form into LocalFile and logs out. A remote path
// that is empty or ends in "/" names no file, and a LocalFile that is a folder cannot
// take one: both end as an Error before any connection. So do a host, user name, password
// or remote path holding control characters, which would break the protocol's lines.
TTransferOutcome FtpDownload(const TFtpRequest& request, const TTransferEvents& events);
