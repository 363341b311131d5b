#pragma once
// The HTTP client: one GET of a web address.

#include "download/Transfer.h"

#include <string>

struct THttpRequest {
    // The whole address, sent as given; only http:// and https:// addresses are fetched,
    // also when the server redirects.
    std::string Address;
    // Where the body and header files are made: the folder the body is to be stored in,
    // so that it lands there with the permissions of any new file (0666 less the umask).
    std::string Folder;
    // Credentials for the address's host from ~/.netrc when the address carries none;
    // otherwise the request carries only those written in the address. They are sent to
    // that host alone, never to another one a redirect leads to.
    bool UseNetrc = false;
    TTransferLimits Limits;
};

// Writes the body and the header of the answer to two new part files (PartFilePrefix,
// PartFileSuffix) of unique, unguessable names in the request's folder; the header's is for
// its owner alone. A 2xx answer is a Success whose
// File is the body file: the caller moves or removes it. An answer of 400 or above, or
// any other answer that is no success, is a Failure with the answer's status line.
// Redirects are followed, at most 10, but none from an https address to a plain http one:
// that ends as an Error. The header file, and the body file of any end but Success, are
// removed before the call returns.
TTransferOutcome HttpGet(const THttpRequest& request, const TTransferEvents& events);
