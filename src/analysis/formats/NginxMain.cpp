// nginx's "main" layout: the combined fields, then the quoted $http_x_forwarded_for. It is
// read as combined, and detection, which prefers combined for the same lines, never picks it:
// it is chosen by its name.
#include "analysis/Tokenizer.h"
#include "analysis/formats/LogFormats.h"
#include "analysis/formats/NcsaShape.h"

namespace {

bool ReadsNginxMain(std::string_view line) {
    const TRawFields raw = RawFields(line);
    return raw.Separators == 9 && CombinedShape(raw, 3) && Quoted(raw.Fields[9]);
}

constexpr std::string_view Samples[] = {
    R"(10.0.0.1 - - [16/Dec/2026:10:00:00 +0000] "GET /a.html HTTP/1.1" 200 512 "http://r/" )"
    R"L("Mozilla/5.0 (X11; Linux)" "203.0.113.9, 10.0.0.7")L",
};

} // namespace

const TFormatUnit NginxMainFormat = {"nginx", NcsaLongTag, ReadsNginxMain, Samples};
