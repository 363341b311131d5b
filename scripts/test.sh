#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite.
# --sanitize: the same suite built with AddressSanitizer and UndefinedBehaviorSanitizer,
# in build-asan/.
# --no-gui: the engine, quorvane-cli and the download clients without the desktop program,
# and the suite less the window tests, in build-nogui/.
# Every build treats compiler warnings as errors.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
SANITIZE=OFF
GUI=ON
case "${1:-}" in
--sanitize)
    BUILD_DIR="$ROOT/build-asan"
    SANITIZE=ON
    export LSAN_OPTIONS="suppressions=$ROOT/scripts/lsan-suppressions.txt"
    ;;
--no-gui)
    BUILD_DIR="$ROOT/build-nogui"
    GUI=OFF
    ;;
esac
install_missing "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
configure_and_build -DQUORVANE_TESTS=ON -DQUORVANE_SANITIZE=$SANITIZE -DQUORVANE_GUI=$GUI \
    -DQUORVANE_WERROR=ON
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$(nproc)"
