// The probe on a file head: any bytes give an answer, only the first ProbeSize bytes of plain
// text count, and a date is found only in a file that is admitted.

#include "FuzzSupport.h"

#include "core/Unit_Util.h"
#include "intake/LogProbe.h"

void FuzzProbe(std::string_view input) {
    TFuzzInput pieces(input);
    // The name's ending decides too: ".zip" is refused unread, ".gz" counts for nothing.
    static const char* const names[] = {"head.log", "head.gz", "head.ZIP", "head"};
    const std::string name = names[pieces.Byte() % 4];
    const std::string_view text = pieces.Rest();
    const std::string path = WriteFuzzFile(name, text);
    const bool supported = IsSupportedLogFile(path);
    const std::string date = GetTimeRangeText(path);
    FuzzCheck(date.empty() || supported, "a date only for an admitted file");
    FuzzCheck(!supported || name != "head.ZIP", "zip archives are refused");

    // The head of compressed text may take more than ProbeSize of its bytes.
    const bool compressed = text.starts_with("\x1f\x8b");
    if (text.size() > ProbeSize && !compressed) {
        const std::string cut = WriteFuzzFile(name, text.substr(0, ProbeSize));
        FuzzCheck(IsSupportedLogFile(cut) == supported && GetTimeRangeText(cut) == date,
                  "the bytes after the head change nothing");
    }
    MonthNumberToName(std::string(text.substr(0, 4)));
}
