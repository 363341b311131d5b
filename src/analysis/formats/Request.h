#pragma once
// A request line as a server writes it into its log: method, target and protocol.

#include <cstddef>
#include <string_view>

struct TRequest {
    std::string_view Method;   // "GET"; empty when the request is one word
    std::string_view Target;   // as written: "/a.html?b=1", "http://host/x", "sip:nm", "*"
    std::string_view Protocol; // "HTTP/1.1", "RTSP/1.0", "SIP/2.0"; empty when none is given
};

// "HTTP/1.1", "SIP/2.0": capital letters, a slash, a version of digits and dots that begins
// with a digit.
bool IsProtocol(std::string_view word);

// "HTTP/1.0" and "HTTP/1.1", told at once.
inline bool UsualProtocol(std::string_view word) {
    return word.size() == 8 && word.substr(0, 7) == "HTTP/1." && (word[7] == '0' || word[7] == '1');
}

// ReadRequest of any request but the usual one.
TRequest ReadOtherRequest(std::string_view request);

// Reads "GET /a?b HTTP/1.1", "GET /a" (no protocol), "OPTIONS sip:nm SIP/2.0". The last word
// is the protocol when it has the shape of one; what lies between the method and it is the
// target, blanks within it kept. A request of one word besides its protocol (a "-", or bytes
// that are no request) is the target alone.
inline TRequest ReadRequest(std::string_view request) {
    // The usual request, one blank after the method and one before the protocol, at once.
    const std::size_t first = request.find(' ');
    const std::size_t last = request.rfind(' ');
    if (first != std::string_view::npos && first > 0 && last > first + 1 &&
        request[first + 1] != ' ' && request[last - 1] != ' ' &&
        (UsualProtocol(request.substr(last + 1)) || IsProtocol(request.substr(last + 1))))
        return {request.substr(0, first), request.substr(first + 1, last - first - 1),
                request.substr(last + 1)};
    return ReadOtherRequest(request);
}

// The text of a quoted field without its quotes; a field that is not quoted stays as it is.
std::string_view Unquoted(std::string_view field);
