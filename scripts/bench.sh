#!/usr/bin/env bash
# Builds everything and runs the benchmarks, which print their figures.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_missing "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
configure_and_build -DQUORVANE_BENCH=ON
for bench in "$BUILD_DIR"/bench/*_bench; do
    "$bench" "$@"
done
