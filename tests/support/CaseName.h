#pragma once
// The name of a parameterised test's case: the `Name` of its parameter.

#include <gtest/gtest.h>

#include <string>

struct TCaseName {
    template <typename TCase>
    std::string operator()(const testing::TestParamInfo<TCase>& test) const {
        return std::string(test.param.Name);
    }
};
