#pragma once
// The splitting rule of log lines character by character, as plainly as it is stated: the
// reference against which the tokenizer, which takes shortcuts, is checked.

#include <string>
#include <string_view>

struct TReferenceSplit {
    std::string Fields[7];
    std::string Written[7]; // the same as written: blanks within and quotes kept
    std::string Rest;       // the line after field 6
};

TReferenceSplit ReferenceSplit(std::string_view line);
