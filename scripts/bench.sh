#!/usr/bin/env bash
# Builds Quorvane, generates realistic logs and logs of scanner and flood traffic (every key
# new, and a realistic log with such a flood inside) with the project's own generator, and
# times, on the same files with a warm cache: wc -l, quorvane-cli counting alone and with the report
# (each the best of five runs), and goaccess writing its HTML report (one run: it takes
# minutes); then, on each combined log compressed with gzip -6, gzip -dc and quorvane-cli
# both ways; then runs the micro-benchmarks. Prints MB/s (of the text, decompressed),
# lines/s, peak memory and the ratios.
#   BENCH_SIZES="100 1024"   sizes of the generated realistic logs in MB
#   BENCH_FLOOD_SIZES="490"  sizes of the logs of scanner and flood traffic ("" for none)
#   BENCH_DATA=DIR           where the logs and reports go (default build/bench-data)
#   BENCH_WORKERS="1 2 8 16" the worker counts (--threads) quorvane-cli is timed at on the
#                            realistic logs; each row names its target ratio to wc -l
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_missing "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" goaccess time
configure_and_build -DQUORVANE_BENCH=ON

DATA="${BENCH_DATA:-$BUILD_DIR/bench-data}"
SIZES="${BENCH_SIZES:-100 1024}"
FLOOD_SIZES="${BENCH_FLOOD_SIZES-490}"
WORKERS="${BENCH_WORKERS:-1 2 8 16}"
mkdir -p "$DATA/report"

# measure NAME RUNS COMMAND...: runs the command RUNS times and keeps its best wall time
# and its peak memory; on a shared or virtual machine the best of a few runs is the one
# least disturbed by others.
measure() {
    local name="$1" runs="$2"
    shift 2
    SECONDS_TAKEN=
    PEAK_KB=0
    for ((run = 0; run < runs; run++)); do
        if ! /usr/bin/time -f '%e %M' -o "$DATA/time.txt" "$@" >/dev/null 2>"$DATA/stderr.txt"; then
            echo "$name failed:" >&2
            cat "$DATA/stderr.txt" >&2
            exit 1
        fi
        read -r seconds kb <"$DATA/time.txt"
        if [ -z "$SECONDS_TAKEN" ] || awk -v a="$seconds" -v b="$SECONDS_TAKEN" 'BEGIN { exit !(a < b) }'; then
            SECONDS_TAKEN=$seconds
        fi
        if [ "$kb" -gt "$PEAK_KB" ]; then PEAK_KB=$kb; fi
    done
}

printf '%-40s %9s %9s %12s %9s %9s %9s %s\n' tool seconds MB/s lines/s 'peak MB' 'x wc -l' \
    'x goaccess' target
row() { # NAME SECONDS PEAK_KB BYTES LINES WC_SECONDS GOACCESS_SECONDS [TARGET]
    awk -v n="$1" -v s="$2" -v k="$3" -v b="$4" -v l="$5" -v w="$6" -v g="$7" -v t="${8:-}" 'BEGIN {
        if (s < 0.001) s = 0.001
        verdict = t == "" ? "" : sprintf("%s x wc -l: %s", t, (w / s >= t ? "met" : "missed"))
        printf "%-40s %9.2f %9.1f %12.0f %9.1f %9.2f %9s %s\n", n, s, b / 1048576 / s, l / s,
            k / 1024, w / s, (g == "" ? "-" : sprintf("%.1f", g / s)), verdict
    }'
}

# target KIND WORKERS: the ratio to wc -l that quorvane-cli aims at on a realistic log, KIND
# count (--no-report) or report; none where no aim is set.
target() {
    case "$1:$2" in
    count:8 | count:16) echo 1.0 ;;
    count:2) echo 0.5 ;;
    report:8 | report:16) echo 0.5 ;;
    report:2) echo 0.2 ;;
    report:1) echo 0.12 ;;
    esac
}

declare -A WC_SECONDS # wc -l on each plain log, for the ratios of its compressed copy

# bench_log FORMAT KEYS SIZE: generates the log once, then times every tool on it.
bench_log() {
    local format="$1" keys="$2" size="$3"
    local name="$format-$size"
    [ "$keys" = realistic ] || name="$format-$keys-$size"
    local log="$DATA/$name.log"
    [ -s "$log" ] || "$BUILD_DIR/bench/quorvane-loggen" --keys "$keys" "$format" "$size" "$log"
    cat "$log" >/dev/null # warm the page cache
    local bytes lines
    bytes=$(stat -L -c %s "$log")
    lines=$(wc -l <"$log")
    echo
    echo "== $format log, $keys keys, $size MB, $lines lines"
    measure "wc -l" 5 wc -l "$log"
    local wc_seconds=$SECONDS_TAKEN
    WC_SECONDS[$name]=$wc_seconds
    row "wc -l" "$SECONDS_TAKEN" "$PEAK_KB" "$bytes" "$lines" "$wc_seconds" ""
    measure goaccess 1 goaccess "$log" "--log-format=${format^^}" --no-global-config \
        -o "$DATA/goaccess.html"
    local goaccess_seconds=$SECONDS_TAKEN
    row "goaccess (HTML report)" "$SECONDS_TAKEN" "$PEAK_KB" "$bytes" "$lines" \
        "$wc_seconds" "$goaccess_seconds"
    measure count 5 "$BUILD_DIR/quorvane-cli" --no-report "$log"
    row "quorvane-cli --no-report" "$SECONDS_TAKEN" "$PEAK_KB" "$bytes" "$lines" \
        "$wc_seconds" "$goaccess_seconds"
    measure report 5 "$BUILD_DIR/quorvane-cli" --report "$DATA/report" "$log"
    row "quorvane-cli (tables and report)" "$SECONDS_TAKEN" "$PEAK_KB" "$bytes" "$lines" \
        "$wc_seconds" "$goaccess_seconds"
    [ "$keys" = realistic ] || return 0
    local workers
    for workers in $WORKERS; do
        measure count 5 "$BUILD_DIR/quorvane-cli" --threads "$workers" --no-report "$log"
        row "  --no-report, $workers workers" "$SECONDS_TAKEN" "$PEAK_KB" "$bytes" "$lines" \
            "$wc_seconds" "$goaccess_seconds" "$(target count "$workers")"
        measure report 5 "$BUILD_DIR/quorvane-cli" --threads "$workers" --report "$DATA/report" "$log"
        row "  report, $workers workers" "$SECONDS_TAKEN" "$PEAK_KB" "$bytes" "$lines" \
            "$wc_seconds" "$goaccess_seconds" "$(target report "$workers")"
    done
}

for format in common combined; do
    for size in $SIZES; do
        bench_log "$format" realistic "$size"
    done
done
# Scanner and flood traffic: every key new, and a realistic log with such a flood inside.
for size in $FLOOD_SIZES; do
    bench_log combined distinct "$size"
    bench_log combined mixed "$size"
done
# Lines of 60 MB: the reading holds one of them at a time.
[ -z "$FLOOD_SIZES" ] || bench_log combined long 480

# The compressed logs: the same text, so the same MB/s and lines/s are comparable with the
# rows above; the ratio is to wc -l on the plain log.
for size in $SIZES; do
    log="$DATA/combined-$size.log"
    gz="$log.gz"
    if [ ! -s "$gz" ]; then
        gzip -6 -c "$log" >"$gz.part"
        mv "$gz.part" "$gz"
    fi
    cat "$gz" >/dev/null # warm the page cache
    bytes=$(stat -L -c %s "$log")
    lines=$(wc -l <"$log")
    wc_seconds=${WC_SECONDS[combined-$size]}
    echo
    echo "== combined log, $size MB, $lines lines, compressed (gzip -6) to $(stat -L -c %s "$gz") bytes"
    measure "gzip -dc" 5 gzip -dc "$gz"
    row "gzip -dc" "$SECONDS_TAKEN" "$PEAK_KB" "$bytes" "$lines" "$wc_seconds" ""
    measure count 5 "$BUILD_DIR/quorvane-cli" --no-report "$gz"
    row "quorvane-cli --no-report" "$SECONDS_TAKEN" "$PEAK_KB" "$bytes" "$lines" "$wc_seconds" ""
    measure report 5 "$BUILD_DIR/quorvane-cli" --report "$DATA/report" "$gz"
    row "quorvane-cli (tables and report)" "$SECONDS_TAKEN" "$PEAK_KB" "$bytes" "$lines" \
        "$wc_seconds" ""
done

echo
"$BUILD_DIR/bench/analysis_bench" "$@"
