#pragma once
// A log fetched by its address alone, for the command-line program: the same clients and
// naming rule as the download windows.

#include "download/Transfer.h"

#include <optional>
#include <string>

struct TFetchOutcome {
    // The stored file; empty when nothing was stored.
    std::string File;
    // Why nothing was stored: the client's text or the server's reply.
    std::string Message;
};

struct TFetchRequest {
    std::string Address;
    // Where the file goes; ends in a separator.
    std::string Folder;
    // The password for the user the address names, when the address holds none: given
    // apart from the address, it shows in no list of processes.
    std::optional<std::string> Password;
    TTransferLimits Limits;
};

// Fetches the file at the address into the folder under the name MakeDownloadFileName
// gives for the address's last part. The address is http:// or https:// (one GET, its
// redirects followed as HttpGet does), or ftp://[user[:password]@]host[:port]/path, whose
// path is taken, decoded, from the log-in folder ("%2F" at its start for the root).
// Without credentials in the address, those of the host in ~/.netrc are used, if there are
// any. An address that does not parse, or one of whose parts decodes to a control
// character ("%0a", "%00"), fetches nothing: the Message is libcurl's text for the fault.
TFetchOutcome FetchLog(const TFetchRequest& fetch);
