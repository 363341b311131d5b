// The data the report carries stays inert, whatever the log holds: a JSON string of any
// bytes, and the report's data file written from the figures and detail tables of any
// lines, are valid JSON in valid UTF-8 with no character that could end a script or begin
// markup; a string of valid UTF-8 reads back as it was.

#include "FuzzSupport.h"

#include "analysis/DetailCollector.h"
#include "analysis/DetailTables.h"
#include "core/Counts.h"
#include "core/Errors.h"
#include "core/Json.h"
#include "report/ReportBuilder.h"
#include "support/TestFiles.h"

#include <iconv.h>

#include <filesystem>
#include <optional>

namespace {

// The code points of a UTF-8 text, by the C library's decoder; nothing when the text is
// not valid UTF-8.
std::optional<std::u32string> CodePoints(std::string_view text) {
    static const iconv_t decoder = iconv_open("UTF-32LE", "UTF-8");
    std::u32string points(text.size(), U'\0');
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char* out = reinterpret_cast<char*>(points.data());
    std::size_t outLeft = points.size() * sizeof(char32_t);
    iconv(decoder, nullptr, nullptr, nullptr, nullptr);
    if (iconv(decoder, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1))
        return std::nullopt;
    points.resize(points.size() - outLeft / sizeof(char32_t));
    return points;
}

void AppendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// A strict reader of JSON text; false when the text is not one JSON value.
class TJsonReader {
  public:
    explicit TJsonReader(std::string_view text) : text_(text) {}

    bool WholeValue() {
        const bool ok = Value(0);
        Blanks();
        return ok && pos_ == text_.size();
    }

    // A string at the start of the text, decoded.
    std::optional<std::string> WholeString() {
        std::string decoded;
        if (!String(&decoded) || pos_ != text_.size())
            return std::nullopt;
        return decoded;
    }

  private:
    void Blanks() {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\n'))
            ++pos_;
    }

    bool Take(char c) {
        Blanks();
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }

    bool Value(int depth) {
        Blanks();
        if (pos_ == text_.size() || depth > 64)
            return false;
        const char c = text_[pos_];
        if (c == '"')
            return String(nullptr);
        if (c == '{' || c == '[')
            return Container(c, depth);
        if (c == '-' || (c >= '0' && c <= '9'))
            return Number();
        for (const std::string_view word : {"true", "false", "null"})
            if (text_.substr(pos_).starts_with(word)) {
                pos_ += word.size();
                return true;
            }
        return false;
    }

    bool Container(char open, int depth) {
        ++pos_;
        const char close = open == '{' ? '}' : ']';
        if (Take(close))
            return true;
        do {
            if (open == '{') {
                Blanks();
                if (!String(nullptr) || !Take(':'))
                    return false;
            }
            if (!Value(depth + 1))
                return false;
        } while (Take(','));
        return Take(close);
    }

    bool Number() {
        const std::size_t start = pos_;
        if (text_[pos_] == '-')
            ++pos_;
        while (pos_ < text_.size() &&
               ((text_[pos_] >= '0' && text_[pos_] <= '9') || text_[pos_] == '.' ||
                text_[pos_] == 'e' || text_[pos_] == 'E' || text_[pos_] == '+'))
            ++pos_;
        return pos_ > start + (text_[start] == '-' ? 1 : 0);
    }

    bool Hex4(char32_t& code) {
        if (text_.size() - pos_ < 4)
            return false;
        code = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = text_[pos_++];
            const int digit = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
            if (digit < 0)
                return false;
            code = code * 16 + static_cast<char32_t>(digit);
        }
        return true;
    }

    bool String(std::string* decoded) {
        if (pos_ == text_.size() || text_[pos_] != '"')
            return false;
        ++pos_;
        while (pos_ < text_.size()) {
            const char c = text_[pos_++];
            if (c == '"')
                return true;
            if (static_cast<unsigned char>(c) < 0x20)
                return false;
            if (c != '\\') {
                if (decoded != nullptr)
                    *decoded += c;
                continue;
            }
            if (pos_ == text_.size())
                return false;
            const char escaped = text_[pos_++];
            static constexpr std::string_view simple = "\"\\/bfnrt";
            static constexpr std::string_view meant = "\"\\/\b\f\n\r\t";
            char32_t code = 0;
            if (simple.find(escaped) != std::string_view::npos)
                code = static_cast<unsigned char>(meant[simple.find(escaped)]);
            else if (escaped != 'u' || !Hex4(code))
                return false;
            if (code >= 0xD800 && code <= 0xDBFF) {
                char32_t low = 0;
                if (!text_.substr(pos_).starts_with("\\u") || (pos_ += 2, !Hex4(low)) ||
                    low < 0xDC00 || low > 0xDFFF)
                    return false;
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            } else if (code >= 0xDC00 && code <= 0xDFFF) {
                return false;
            }
            if (decoded != nullptr)
                AppendUtf8(*decoded, code);
        }
        return false;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

// Valid JSON in valid UTF-8, without "<", ">", "&", control characters or the two line
// separators that end a script line.
void CheckInert(std::string_view json) {
    const std::optional<std::u32string> points = CodePoints(json);
    FuzzCheck(points.has_value(), "the JSON is valid UTF-8");
    for (const char32_t code : *points)
        FuzzCheck(code != U'<' && code != U'>' && code != U'&' && code != 0x2028 &&
                      code != 0x2029 && (code >= 0x20 || code == U'\n') && code != 0x7F,
                  "no character that ends a script or begins markup");
    FuzzCheck(TJsonReader(json).WholeValue(), "the text is one JSON value");
}

} // namespace

void FuzzReportData(std::string_view input) {
    TFuzzInput pieces(input);
    const std::string_view text = pieces.Field();
    const std::string json = JsonString(text);
    CheckInert(json);
    const std::optional<std::string> decoded = TJsonReader(json).WholeString();
    FuzzCheck(decoded.has_value(), "a JSON string reads as one string");
    if (CodePoints(text))
        FuzzCheck(*decoded == text, "valid UTF-8 reads back as it was");

    TAnalysisStruct info;
    TDetailTables tables;
    TLogLineStruct fields;
    TLineDetails details;
    std::string_view lines = pieces.Rest();
    while (!lines.empty()) {
        const std::size_t lf = lines.find('\n');
        const std::string_view line = lines.substr(0, lf);
        lines.remove_prefix(lf == std::string_view::npos ? lines.size() : lf + 1);
        ParseLogLine(line, NcsaLongTag, fields, details);
        try {
            CountAndCollectLine(info, tables, fields, details);
        } catch (const ECountOverflow&) {
            return; // the run ends with no figures
        }
    }
    ComputeSummary(info);
    const std::string report = FuzzFolder() + "/report";
    std::filesystem::create_directory(report);
    TReportBuild build(FuzzFolder() + "/", report, info, HomePageURL, {}, &tables);
    build.WriteReportData();
    build.Commit();
    const std::string script = ReadWholeFile(report + "/" + ReportDataFile);
    FuzzCheck(script.starts_with(ReportDataPrefix) && script.ends_with(";\r\n"),
              "the data file sets one variable");
    CheckInert(std::string_view(script).substr(ReportDataPrefix.size(),
                                               script.size() - ReportDataPrefix.size() - 3));
}
