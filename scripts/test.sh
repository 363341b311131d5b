#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite.
# --sanitize: the same suite built with AddressSanitizer and UndefinedBehaviorSanitizer,
# in build-asan/. Both builds treat compiler warnings as errors.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
SANITIZE=OFF
if [ "${1:-}" = "--sanitize" ]; then
    BUILD_DIR="$ROOT/build-asan"
    SANITIZE=ON
    export LSAN_OPTIONS="suppressions=$ROOT/scripts/lsan-suppressions.txt"
fi
install_missing "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
configure_and_build -DQUORVANE_TESTS=ON -DQUORVANE_SANITIZE=$SANITIZE -DQUORVANE_WERROR=ON
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$(nproc)"
