// quorvane-loggen FORMAT MEGABYTES FILE: writes a realistic NCSA log ("common" or
// "combined") of about that size, the same every time, for benchmarks and comparisons.

#include "LogGenerator.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string_view>

int main(int argc, char** argv) {
    if (argc != 4 ||
        (std::string_view(argv[1]) != "common" && std::string_view(argv[1]) != "combined")) {
        std::fprintf(stderr, "Usage: quorvane-loggen common|combined MEGABYTES FILE\n");
        return 2;
    }
    try {
        GenerateLog(argv[3], std::strtoull(argv[2], nullptr, 10) << 20,
                    std::string_view(argv[1]) == "common" ? TGeneratedFormat::Common
                                                          : TGeneratedFormat::Combined);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "quorvane-loggen: %s\n", error.what());
        return 1;
    }
    return 0;
}
