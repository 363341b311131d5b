#!/usr/bin/env bash
# Runs one fuzz target: scripts/fuzz.sh TARGET SECONDS
# Installs clang and its libFuzzer runtime when missing, builds the target with
# AddressSanitizer and UndefinedBehaviorSanitizer in build-fuzz/ (or $FUZZ_BUILD_DIR) and
# fuzzes it from its seed corpus in tests/fuzz/corpus/TARGET. New inputs go to
# build-fuzz/fuzz/corpus/TARGET; an input that breaks a rule is written to
# build-fuzz/fuzz/crashes/TARGET/: keep it in tests/fuzz/crashes/TARGET/ once it is fixed.
# Targets: line read probe settings project page_filler report_data source
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

if [ $# -ne 2 ]; then
    echo "usage: $0 TARGET SECONDS" >&2
    exit 2
fi
TARGET="$1"
SECONDS_TO_RUN="$2"
if [ ! -d "$ROOT/tests/fuzz/corpus/$TARGET" ]; then
    echo "unknown fuzz target: $TARGET" >&2
    exit 2
fi

install_missing "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" clang-14 libclang-rt-14-dev
FUZZ_BUILD_DIR="${FUZZ_BUILD_DIR:-$ROOT/build-fuzz}"
cmake -S "$ROOT" -B "$FUZZ_BUILD_DIR" -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 \
    -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link -DQUORVANE_SANITIZE=ON -DQUORVANE_FUZZ=ON \
    -DQUORVANE_GUI=OFF -DQUORVANE_NET=OFF -DQUORVANE_BENCH=OFF >/dev/null
cmake --build "$FUZZ_BUILD_DIR" --target "fuzz_$TARGET"

FUZZ_DIR="$FUZZ_BUILD_DIR/fuzz"
mkdir -p "$FUZZ_DIR/corpus/$TARGET" "$FUZZ_DIR/crashes/$TARGET"
# The targets write a few small files for every input: keep them in memory when possible.
SCRATCH="$(mktemp -d -p "$([ -w /dev/shm ] && echo /dev/shm || echo "${TMPDIR:-/tmp}")")"
trap 'rm -rf "$SCRATCH"' EXIT
TMPDIR="$SCRATCH" "$FUZZ_DIR/fuzz_$TARGET" -max_total_time="$SECONDS_TO_RUN" \
    -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$FUZZ_DIR/crashes/$TARGET/" \
    "$FUZZ_DIR/corpus/$TARGET" "$ROOT/tests/fuzz/corpus/$TARGET"
