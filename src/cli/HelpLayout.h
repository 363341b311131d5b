// The layout of quorvane-cli --help, made from the declarations of the options.

#pragma once

#include <CLI/CLI.hpp>

#include <string>

// The App's description (the synopsis), then each option that is no input without a name
// (FILE), in the order declared: its names, its value's name, and its description as it
// is written, line for line, under the column where descriptions begin; an option without
// a description is listed with the one before it ("--from TIME, --to TIME"). Then the
// footer.
class THelpLayout : public CLI::FormatterBase {
  public:
    std::string make_help(const CLI::App* app, std::string name,
                          CLI::AppFormatMode mode) const override;
};
