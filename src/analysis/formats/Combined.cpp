// NCSA combined: the common fields, then the quoted referrer and agent; fields after them
// (a request time, a forwarded-for address) are read past.
#include "analysis/Tokenizer.h"
#include "analysis/formats/LogFormats.h"
#include "analysis/formats/NcsaShape.h"

namespace {

bool ReadsCombined(std::string_view line) {
    const TRawFields raw = RawFields(line);
    return raw.Separators >= 8 && CombinedShape(raw, 3);
}

constexpr std::string_view Samples[] = {
    R"(127.0.0.1 - frank [10/Oct/2000:13:55:36 -0700] "GET /apache_pb.gif HTTP/1.0" 200 2326 )"
    R"L("http://www.example.com/start.html" "Mozilla/4.08 [en] (Win98; I ;Nav)")L",
    R"(10.0.0.1 - - [10/Oct/2000:13:55:37 -0700] "GET http://howto.example/login_form HTTP/1.1" )"
    R"(200 9 "-" "curl/8" 0.012)",
};

} // namespace

const TFormatUnit CombinedFormat = {"combined", NcsaLongTag, ReadsCombined, Samples};
