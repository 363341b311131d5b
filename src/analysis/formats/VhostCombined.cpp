// Apache's vhost_combined: the virtual host (with an optional ":port"), then the NCSA combined
// fields.
#include "analysis/Tokenizer.h"
#include "analysis/formats/LogFormats.h"
#include "analysis/formats/NcsaShape.h"

namespace {

bool ReadsVhostCombined(std::string_view line) {
    const TRawFields raw = RawFields(line);
    return raw.Separators >= 9 && HostName(raw.Fields[0]) && CombinedShape(raw, 4);
}

constexpr std::string_view Samples[] = {
    R"(www.example.com:443 10.0.0.2 - - [10/Oct/2000:13:55:36 -0700] "OPTIONS / RTSP/1.0" 200 )"
    R"(100 "-" "curl/8")",
};

} // namespace

const TFormatUnit VhostCombinedFormat = {"vhost_combined", VhostLongTag, ReadsVhostCombined,
                                         Samples};
