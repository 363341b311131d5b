// nginx's "main" layout: the combined fields, then the quoted $http_x_forwarded_for. It is
// read as combined, and detection, which prefers combined for the same lines, never picks it:
// it is chosen by its name.
#include "analysis/Tokenizer.h"
#include "analysis/formats/LogFormats.h"
#include "analysis/formats/NcsaShape.h"
#include "analysis/formats/Request.h"

namespace {

bool ReadsNginxMain(std::string_view line) {
    const TRawFields raw = RawFields(line);
    return raw.Separators == 9 && CombinedShape(raw, 3) && Quoted(raw.Fields[9]);
}

void NginxMainRest(std::string_view line, const TLogFormat&, TLineRecord& record) {
    const TRawFields raw = RawFields(line);
    ReadIdentityAndUser(raw, 0, record);
    record.ForwardedFor = NamedField(Unquoted(raw.Fields[9]));
}

constexpr TFormatSample Samples[] = {
    {R"(10.0.0.1 - bob [16/Dec/2026:10:00:00 +0000] "GET /a.html HTTP/1.1" 200 512 "http://r/" )"
     R"L("Mozilla/5.0 (X11; Linux)" "203.0.113.9, 10.0.0.7")L",
     {.Client = "10.0.0.1",
      .User = "bob",
      .Time = 4006576800,
      .Method = "GET",
      .Target = "/a.html",
      .Protocol = "HTTP/1.1",
      .Status = 200,
      .Bytes = 512,
      .Referrer = "http://r/",
      .Agent = "Mozilla/5.0 (X11; Linux)",
      .ForwardedFor = "203.0.113.9, 10.0.0.7"}},
};

} // namespace

const TFormatUnit NginxMainFormat = {"nginx", NcsaLongTag, ReadsNginxMain, Samples, NginxMainRest};
