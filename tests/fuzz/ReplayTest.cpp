// Every fuzz target replays its seed corpus and every input a fuzzer ever found to break
// it (crashes/<target>/), so the normal suite keeps each found fault fixed.

#include "FuzzSupport.h"

#include "support/CaseName.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

namespace {

struct TFuzzTarget {
    // Names the target's folder under corpus/ and crashes/ too: "page_filler" replays
    // corpus/page_filler and crashes/page_filler.
    const char* Name;
    void (*Run)(std::string_view input);
};

// A target missing here is not replayed, and a new entry needs at least one seed.
const TFuzzTarget Targets[] = {
    {"line", FuzzLine},
    {"read", FuzzRead},
    {"probe", FuzzProbe},
    {"settings", FuzzSettings},
    {"project", FuzzProject},
    {"page_filler", FuzzPageFiller},
    {"report_data", FuzzReportData},
    {"source", FuzzSource},
    {"partial", FuzzPartial},
};

// GoogleTest finds this by argument type and shows the name in its messages instead of the
// struct's raw bytes.
void PrintTo(const TFuzzTarget& target, std::ostream* out) {
    *out << target.Name;
}

std::vector<std::filesystem::path> Inputs(const std::string& folder) {
    std::vector<std::filesystem::path> inputs;
    const std::filesystem::path root = std::filesystem::path(QUORVANE_FUZZ_INPUTS) / folder;
    std::error_code ignored;
    // With the error code, a folder that cannot be opened gives an empty list instead of an
    // exception, so a target may have no crashes folder.
    for (const auto& entry : std::filesystem::directory_iterator(root, ignored))
        inputs.push_back(entry.path());
    // Directory order is unspecified; sorting keeps the replay order the same between runs.
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

class FuzzReplayTest : public ::testing::TestWithParam<TFuzzTarget> {};

TEST_P(FuzzReplayTest, SeedsAndFoundInputsKeepTheRules) {
    const TFuzzTarget& target = GetParam();
    std::vector<std::filesystem::path> inputs = Inputs(std::string("corpus/") + target.Name);
    // Without this check a missing or misnamed corpus would pass with nothing run.
    ASSERT_FALSE(inputs.empty()) << "no seed corpus for " << target.Name;
    const auto crashes = Inputs(std::string("crashes/") + target.Name);
    inputs.insert(inputs.end(), crashes.begin(), crashes.end());
    for (const auto& path : inputs) {
        SCOPED_TRACE(path.string());
        target.Run(ReadWholeFile(path));
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplayTest, ::testing::ValuesIn(Targets), TCaseName());

} // namespace
