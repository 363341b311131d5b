// W3C extended (IIS): "#Fields:" names the fields of the lines after it, blanks between them.
#include "analysis/Tokenizer.h"
#include "analysis/formats/LogFormats.h"

namespace {

bool ReadsW3cExtended(std::string_view line) {
    return line.starts_with("#Fields:");
}

constexpr TFormatSample Samples[] = {
    {"#Software: Microsoft Internet Information Services 10.0"},
    {"#Fields: date time c-ip cs-method cs-uri-stem cs-uri-query sc-status sc-bytes "
     "cs(User-Agent) cs(Referer)"},
    {"2026-12-16 10:00:03 10.0.0.4 GET /default.htm a=1 200 512 Mozilla/5.0+(Windows+NT+10.0) -",
     {.Client = "10.0.0.4",
      .Time = 4006576803,
      .Method = "GET",
      .Target = "/default.htm?a=1",
      .Status = 200,
      .Bytes = 512,
      .Agent = "Mozilla/5.0+(Windows+NT+10.0)"}},
};

} // namespace

const TFormatUnit W3cExtendedFormat = {"w3c", W3cTag, ReadsW3cExtended, Samples};
