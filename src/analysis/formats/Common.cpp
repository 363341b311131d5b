// NCSA common: host ident user [time] "request" status bytes.
#include "analysis/Tokenizer.h"
#include "analysis/formats/LogFormats.h"
#include "analysis/formats/NcsaShape.h"

namespace {

bool ReadsCommon(std::string_view line) {
    const TRawFields raw = RawFields(line);
    // Exactly six, for seven fields with the bracketed time and the quoted request as one each;
    // the combined format asks for at least eight, so no line fits both.
    return raw.Separators == 6 && CommonShape(raw, 3);
}

// The second request has no protocol and "-" for its size, so both stay unset: an unknown size is
// not zero.
constexpr TFormatSample Samples[] = {
    {R"(127.0.0.1 - frank [10/Oct/2000:13:55:36 -0700] "GET /apache_pb.gif HTTP/1.0" 200 2326)",
     {.Client = "127.0.0.1",
      .User = "frank",
      .Time = 3180347736,
      .Method = "GET",
      .Target = "/apache_pb.gif",
      .Protocol = "HTTP/1.0",
      .Status = 200,
      .Bytes = 2326}},
    {R"(host-7.example.net - - [10/Oct/2000:13:55:37 -0700] "GET /example/anything" 404 -)",
     {.Client = "host-7.example.net",
      .Time = 3180347737,
      .Method = "GET",
      .Target = "/example/anything",
      .Status = 404}},
};

} // namespace

const TFormatUnit CommonFormat = {"common", NcsaShortTag, ReadsCommon, Samples, NcsaRest};
