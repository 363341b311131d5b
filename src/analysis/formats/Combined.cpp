// NCSA combined: the common fields, then the quoted referrer and agent; fields after them
// (a request time, a forwarded-for address) are read past.
#include "analysis/Tokenizer.h"
#include "analysis/formats/LogFormats.h"
#include "analysis/formats/NcsaShape.h"

namespace {

bool ReadsCombined(std::string_view line) {
    const TRawFields raw = RawFields(line);
    // A bracketed time or a quoted text counts as one field, so the nine fields up to the agent
    // have eight separators. More are let through: the 0.012 that ends the second sample makes
    // nine.
    return raw.Separators >= 8 && CombinedShape(raw, 3);
}

// Each line stands with the record expected of it. Time is the clock time as written, in seconds
// since 30 December 1899, with the -0700 not applied; a field logged as "-" is left unset.
constexpr TFormatSample Samples[] = {
    {R"(127.0.0.1 - frank [10/Oct/2000:13:55:36 -0700] "GET /apache_pb.gif HTTP/1.0" 200 2326 )"
     R"L("http://www.example.com/start.html" "Mozilla/4.08 [en] (Win98; I ;Nav)")L",
     {.Client = "127.0.0.1",
      .User = "frank",
      .Time = 3180347736,
      .Method = "GET",
      .Target = "/apache_pb.gif",
      .Protocol = "HTTP/1.0",
      .Status = 200,
      .Bytes = 2326,
      .Referrer = "http://www.example.com/start.html",
      .Agent = "Mozilla/4.08 [en] (Win98; I ;Nav)"}},
    {R"(10.0.0.1 - - [10/Oct/2000:13:55:37 -0700] "GET http://howto.example/login_form HTTP/1.1" )"
     R"(200 9 "-" "curl/8" 0.012)",
     {.Client = "10.0.0.1",
      .Time = 3180347737,
      .Method = "GET",
      .Target = "http://howto.example/login_form",
      .Protocol = "HTTP/1.1",
      .Status = 200,
      .Bytes = 9,
      .Agent = "curl/8"}},
};

} // namespace

const TFormatUnit CombinedFormat = {"combined", NcsaLongTag, ReadsCombined, Samples, NcsaRest};
