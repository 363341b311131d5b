// W3C extended (IIS): "#Fields:" names the fields of the lines after it, blanks between them.
#include "analysis/Tokenizer.h"
#include "analysis/formats/LogFormats.h"
#include "analysis/formats/NcsaShape.h"

namespace {

// Only the header line is recognised, not the lines of values, since nothing in those tells which
// column is which.
bool ReadsW3cExtended(std::string_view line) {
    return line.starts_with("#Fields:");
}

// The fields that the counting does not read, by the places of the last "#Fields:" line.
void W3cRest(std::string_view line, const TLogFormat& format, TLineRecord& record) {
    // The values come back indexed by TW3cField, not by column, so the order in which a server
    // lists its fields does not matter below.
    const TW3cValues values =
        ReadW3cValues(line, format.Fields, static_cast<std::size_t>(TW3cField::Count));
    const auto get = [&](TW3cField field) {
        return NamedField(values[static_cast<std::size_t>(field)]);
    };
    record.User = get(TW3cField::User);
    record.Port = ReadPort(get(TW3cField::ServerPort));
    const std::string_view host = get(TW3cField::Host);
    // Only the text before the port is kept of the host; the record's Port comes from the server
    // port field instead.
    record.VirtualHost = host.substr(0, PortStart(host));
    record.ForwardedFor = get(TW3cField::ForwardedFor);
}

// The "#Fields:" line has to precede the values it describes. The expected Target joins stem and
// query with "?", and the 15 of time-taken is read as milliseconds.
constexpr TFormatSample Samples[] = {
    {"#Software: Microsoft Internet Information Services 10.0"},
    {"#Fields: date time s-port cs-username c-ip cs-method cs-uri-stem cs-uri-query sc-status "
     "sc-bytes time-taken cs(User-Agent) cs(Referer) cs-host cs(X-Forwarded-For)"},
    {"2026-12-16 10:00:03 443 carol 10.0.0.4 GET /default.htm a=1 200 512 15 "
     "Mozilla/5.0+(Windows+NT+10.0) - www.example.com 203.0.113.9",
     {.Client = "10.0.0.4",
      .User = "carol",
      .Time = 4006576803,
      .Method = "GET",
      .Target = "/default.htm?a=1",
      .Status = 200,
      .Bytes = 512,
      .Agent = "Mozilla/5.0+(Windows+NT+10.0)",
      .VirtualHost = "www.example.com",
      .Port = 443,
      .ResponseTime = std::chrono::milliseconds(15),
      .ForwardedFor = "203.0.113.9"}},
};

} // namespace

const TFormatUnit W3cExtendedFormat = {"w3c", W3cTag, ReadsW3cExtended, Samples, W3cRest};
