#pragma once
// The program's version, 1.1.0.116, compiled in from the build's project version.

#define QUORVANE_STR2(x) #x
#define QUORVANE_STR(x) QUORVANE_STR2(x)

// Major, minor and release: "1.1.0".
inline constexpr const char* VersionNumberText =
    QUORVANE_STR(QUORVANE_VERSION_MAJOR) "." QUORVANE_STR(QUORVANE_VERSION_MINOR) "." QUORVANE_STR(
        QUORVANE_VERSION_PATCH);
// Build number: "116".
inline constexpr const char* VersionBuildText = QUORVANE_STR(QUORVANE_VERSION_BUILD);
