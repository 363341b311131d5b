// The virtual host (with an optional ":port"), then the NCSA common fields.
#include "analysis/Tokenizer.h"
#include "analysis/formats/LogFormats.h"
#include "analysis/formats/NcsaShape.h"

namespace {

bool ReadsVhostCommon(std::string_view line) {
    const TRawFields raw = RawFields(line);
    // Exactly eight fields, so a vhost_combined line, which has at least nine separators, is
    // turned down here and the two formats never claim the same line.
    return raw.Separators == 7 && HostName(raw.Fields[0]) && CommonShape(raw, 4);
}

// Both dashes after the client stand for absent values, so the expected record names no User.
constexpr TFormatSample Samples[] = {
    {R"(www.example.com:80 127.0.0.1 - - [10/Oct/2000:13:55:36 -0700] "GET / HTTP/1.1" 200 5)",
     {.Client = "127.0.0.1",
      .Time = 3180347736,
      .Method = "GET",
      .Target = "/",
      .Protocol = "HTTP/1.1",
      .Status = 200,
      .Bytes = 5,
      .VirtualHost = "www.example.com",
      .Port = 80}},
};

} // namespace

const TFormatUnit VhostCommonFormat = {"vhost_common", VhostShortTag, ReadsVhostCommon, Samples,
                                       VirtualHostRest};
