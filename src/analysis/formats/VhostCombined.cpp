// Apache's vhost_combined: the virtual host (with an optional ":port"), then the NCSA combined
// fields.
#include "analysis/Tokenizer.h"
#include "analysis/formats/LogFormats.h"
#include "analysis/formats/NcsaShape.h"

namespace {

// A line passes with ten fields or more, as the bracketed time and each quoted text count as one:
// the host in front, then the nine of combined. The host also moves the time to index 4.
bool ReadsVhostCombined(std::string_view line) {
    const TRawFields raw = RawFields(line);
    return raw.Separators >= 9 && HostName(raw.Fields[0]) && CombinedShape(raw, 4);
}

// The port is split off the host, and the "-" referrer leaves no Referrer in the expected record.
constexpr TFormatSample Samples[] = {
    {R"(www.example.com:443 10.0.0.2 - alice [10/Oct/2000:13:55:36 -0700] "OPTIONS / RTSP/1.0" )"
     R"(200 100 "-" "curl/8")",
     {.Client = "10.0.0.2",
      .User = "alice",
      .Time = 3180347736,
      .Method = "OPTIONS",
      .Target = "/",
      .Protocol = "RTSP/1.0",
      .Status = 200,
      .Bytes = 100,
      .Agent = "curl/8",
      .VirtualHost = "www.example.com",
      .Port = 443}},
};

} // namespace

const TFormatUnit VhostCombinedFormat = {"vhost_combined", VhostLongTag, ReadsVhostCombined,
                                         Samples, VirtualHostRest};
