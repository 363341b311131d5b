/*
 * Turns one log line into a record: the line is split by its format, then times and numbers are
 * read from the pieces. A malformed number costs only its own field, while a failed split rejects
 * the line. The format's own step runs last, over the fields already filled.
 */
#include "analysis/formats/LineRecord.h"

#include "analysis/DetailCollector.h"
#include "analysis/LogTime.h"
#include "analysis/Tokenizer.h"
#include "analysis/formats/LogFormats.h"
#include "analysis/formats/UserFormat.h"

#include <limits>

std::string_view NamedField(std::string_view field) {
    return field == "-" ? field.substr(field.size()) : field;
}

std::optional<std::uint64_t> ReadWholeNumber(std::string_view text) {
    if (text.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text) {
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Tests before multiplying, so the value cannot wrap: after 1844674407370955161 a 5 still
        // fits, a 6 gives none.
        if (c < '0' || c > '9' || value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

unsigned ReadPort(std::string_view text) {
    // Port 0 also stands for missing, malformed or above 65535.
    const std::optional<std::uint64_t> port = ReadWholeNumber(text);
    return port && *port <= 65535 ? static_cast<unsigned>(*port) : 0;
}

std::optional<std::chrono::microseconds> ReadDuration(std::string_view text, std::int64_t unit) {
    const std::size_t point = text.find('.');
    const std::optional<std::uint64_t> whole = ReadWholeNumber(text.substr(0, point));
    // The bound keeps the product with a unit of up to a second far inside 64 bits.
    if (!whole || *whole > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
        return std::nullopt;
    std::int64_t micros = static_cast<std::int64_t>(*whole) * unit;
    if (point != std::string_view::npos) {
        // The fraction's digits down to a microsecond; those past it do not count.
        const std::string_view fraction = text.substr(point + 1);
        if (!ReadWholeNumber(fraction))
            return std::nullopt;
        std::int64_t place = unit;
        // With a unit of 1000000, "0.012" adds 0, 10000 and 2000, so 12000 microseconds.
        for (const char c : fraction) {
            place /= 10;
            micros += (c - '0') * place;
        }
    }
    return std::chrono::microseconds(micros);
}

bool ReadLineRecord(std::string_view line, const TLogFormat& format, TSplitLine& split,
                    TLineRecord& record) {
    // Clears what an earlier line left, before SplitUserLine may write to the record.
    record = {};
    const bool read = format.Shape == TLogShape::User
                          ? SplitUserLine(line, *format.User, split, &record)
                          : SplitLogLine(line, format, split);
    if (!read)
        return false;
    record.Client = NamedField(split.Host);
    record.Time = ReadLogTime(split.Fields.LogTime);
    record.Method = split.Method;
    record.Target = split.Fields.Target;
    record.Protocol = split.Protocol;
    const std::optional<std::uint64_t> status = ReadWholeNumber(split.Fields.Status);
    record.Status = status && *status < 1000 ? static_cast<int>(*status) : 0;
    record.Bytes = ReadWholeNumber(split.Fields.Bytes);
    const TRefererAgent quoted = split.Rest.empty() ? split.Named : ReadRefererAgent(split.Rest);
    record.Referrer = quoted.Referrer;
    record.Agent = quoted.Agent;
    record.VirtualHost = NamedField(split.VirtualHost);
    record.ResponseTime = split.ResponseTime;
    // Must stay last, since it may build on or replace the fields set above.
    if (const TFormatUnit* unit = FormatUnitOf(format); unit != nullptr && unit->Rest != nullptr)
        unit->Rest(line, format, record);
    return true;
}
