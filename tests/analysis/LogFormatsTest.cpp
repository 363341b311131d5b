#include "analysis/formats/Request.h"

#include "support/CaseName.h"

#include <gtest/gtest.h>

namespace {

struct RequestCase {
    const char* Name;
    const char* Request;
    const char* Method;
    const char* Target;
    const char* Protocol;
};

const RequestCase RequestCases[] = {
    {"Usual", "GET /a.html?b=1 HTTP/1.1", "GET", "/a.html?b=1", "HTTP/1.1"},
    {"AbsoluteForm", "GET http://howto.example/login_form HTTP/1.1", "GET",
     "http://howto.example/login_form", "HTTP/1.1"},
    {"NoProtocol", "GET /example/anything", "GET", "/example/anything", ""},
    {"Rtsp", "OPTIONS / RTSP/1.0", "OPTIONS", "/", "RTSP/1.0"},
    {"Sip", "OPTIONS sip:nm SIP/2.0", "OPTIONS", "sip:nm", "SIP/2.0"},
    {"ShortVersion", "GET /x HTTP/2", "GET", "/x", "HTTP/2"},
    {"BlanksInTheTarget", "GET /a b.html  HTTP/1.0", "GET", "/a b.html", "HTTP/1.0"},
    {"OneWord", "-", "", "-", ""},
    {"OneWordAndAProtocol", "=HYPERLINK(1) HTTP/1.0", "", "=HYPERLINK(1)", "HTTP/1.0"},
    {"LastWordNoProtocol", "GET /a b/c", "GET", "/a b/c", ""},
    {"Empty", "", "", "", ""},
};

class ReadRequestTest : public testing::TestWithParam<RequestCase> {};

TEST_P(ReadRequestTest, SplitsMethodTargetAndProtocol) {
    const RequestCase& c = GetParam();
    const TRequest request = ReadRequest(c.Request);
    EXPECT_EQ(request.Method, c.Method);
    EXPECT_EQ(request.Target, c.Target);
    EXPECT_EQ(request.Protocol, c.Protocol);
}

INSTANTIATE_TEST_SUITE_P(Requests, ReadRequestTest, testing::ValuesIn(RequestCases), TCaseName());

} // namespace
