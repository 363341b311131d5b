// quorvane-loggen [--keys realistic|distinct|mixed|long] FORMAT MEGABYTES FILE: writes an
// NCSA log ("common" or "combined") of about that size, the same every time, for benchmarks
// and comparisons. Keys: realistic (the default); distinct, every line with a host, path,
// referrer and agent of its own; mixed, realistic with such a flood over its middle third;
// long, lines of 60 MB whose user agents are padded out.

#include "LogGenerator.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string_view>

int main(int argc, char** argv) {
    TGeneratedKeys keys = TGeneratedKeys::Realistic;
    if (argc == 6 && std::string_view(argv[1]) == "--keys") {
        const std::string_view shape = argv[2];
        if (shape == "distinct")
            keys = TGeneratedKeys::Distinct;
        else if (shape == "mixed")
            keys = TGeneratedKeys::Mixed;
        else if (shape == "long")
            keys = TGeneratedKeys::Long;
        else if (shape != "realistic")
            argc = 0;
        argv += 2;
        argc -= 2;
    }
    if (argc != 4 ||
        (std::string_view(argv[1]) != "common" && std::string_view(argv[1]) != "combined")) {
        std::fprintf(stderr, "Usage: quorvane-loggen [--keys realistic|distinct|mixed|long] "
                             "common|combined MEGABYTES FILE\n");
        return 2;
    }
    try {
        GenerateLog(argv[3], std::strtoull(argv[2], nullptr, 10) << 20,
                    std::string_view(argv[1]) == "common" ? TGeneratedFormat::Common
                                                          : TGeneratedFormat::Combined,
                    1, keys);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "quorvane-loggen: %s\n", error.what());
        return 1;
    }
    return 0;
}
