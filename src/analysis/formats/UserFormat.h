#pragma once
// A log format as the server's configuration states it: an Apache LogFormat string
// ("%h %l %u %t \"%r\" %>s %b") or an nginx log_format string ("$remote_addr - $remote_user
// [$time_local] \"$request\" $status $body_bytes_sent"), compiled into the literal texts and
// fields a line of it holds, in their order.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct TLineRecord;
struct TSplitLine;

// What a field of a line is to the counting; Skipped for what it does not use.
enum class TUserField : std::uint8_t {
    Client,
    Identity,
    User,
    Time,
    Request,
    Status,
    Bytes,
    Referrer,
    Agent,
    VirtualHost,
    Port,
    ResponseTime,
    ForwardedFor,
    Skipped
};

struct TUserFormat {
    struct TItem {
        std::string Literal; // the text before the field, as it stands in every line
        TUserField Field = TUserField::Skipped;
        // ResponseTime: the microseconds of a unit of its value (1 for "%D", 1000000 for "%T"
        // and "$request_time", 1000 for "%{ms}T").
        std::int64_t Unit = 0;
    };
    std::string Text;         // the format string as given
    std::vector<TItem> Items; // each field with the text before it
    std::string Tail;         // the text after the last field
    bool Has(TUserField field) const;
};

// The format of a string, or why it cannot be compiled: "cannot read '%{x}Z' of the log
// format", naming the part; a format without the time of a line ("%t", "$time_local") is
// refused too, as nothing of its lines could be counted.
std::variant<std::shared_ptr<const TUserFormat>, std::string>
CompileUserFormat(std::string_view text);

// Splits a line by the format into `out`, and into `record`, when given, the fields that
// `out` has no place for (identity, user, port, forwarded-for); false when
// the line does not have its shape (a literal text missing where the format has it), `out`
// then left as far as it came.
bool SplitUserLine(std::string_view line, const TUserFormat& format, TSplitLine& out,
                   TLineRecord* record = nullptr);
