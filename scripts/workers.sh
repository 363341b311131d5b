#!/usr/bin/env bash
# Runs quorvane-cli --json on one log at several worker counts and prints, for each, the
# seconds, the peak memory, how many tables became estimates and whether the JSON (less
# ReportDate) is the same as at the first count. Build first (scripts/test.sh or run.sh).
#   scripts/workers.sh LOG [OPTIONS...]      e.g. scripts/workers.sh big.log --memory 20
#   WORKER_COUNTS="1 2 16 64"                the counts, the first one the reference
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_missing time
[ $# -ge 1 ] || { echo "usage: scripts/workers.sh LOG [OPTIONS...]" >&2; exit 2; }
log="$1"
shift
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
first=""
for threads in ${WORKER_COUNTS:-1 2 16 64}; do
    /usr/bin/time -f '%e %M' -o "$out/time" "$BUILD_DIR/quorvane-cli" --threads "$threads" \
        --json --no-report "$@" "$log" >"$out/$threads.json" 2>"$out/stderr" || {
        cat "$out/stderr" >&2
        exit 1
    }
    read -r seconds kb <"$out/time"
    sed -i 's/"ReportDate": "[^"]*", //' "$out/$threads.json"
    if [ -z "$first" ]; then
        first=$threads
        same="(reference)"
    elif cmp -s "$out/$first.json" "$out/$threads.json"; then
        same="same as $first"
    else
        same="DIFFERENT from $first"
    fi
    printf '%3d workers %8.2f s %8.1f MB %3d estimated  %s\n' "$threads" "$seconds" \
        "$(awk -v k="$kb" 'BEGIN { print k / 1024 }')" "$(grep -o '"estimate"' "$out/$threads.json" | wc -l)" "$same"
done
