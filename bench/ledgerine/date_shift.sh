#!/usr/bin/env bash
# Times a +1 h shift of every date of COUNT photos through the task manager (DateShiftBench) against one
# `exiftool "-AllDates+=1" DIR` over a copy of the same folder, each on fresh copies, and prints each
# median and the median of the pair-by-pair ratios, with the machine's core count.
#   bench/ledgerine/date_shift.sh [BUILD_DIR] [COUNT] [RUNS]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build/release}"
count="${2:-1000}"
runs="${3:-3}"
bench="$build/bench/DateShiftBench"
[ -x "$bench" ] || { echo "no $bench: build it first (cmake --build $build --target DateShiftBench)" >&2; exit 2; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$bench" make "$work/source" "$count" > /dev/null

elapsed() {  # milliseconds of one whole run, its output thrown away; fails when the run does
    local start end
    start=$(date +%s%N)
    "$@" > /dev/null 2>&1
    end=$(date +%s%N)
    echo $(( (end - start) / 1000000 ))
}
fresh() { rm -rf "$work/copy"; cp -r "$work/source" "$work/copy"; }
median() { sort -n | awk '{a[NR]=$1} END {m = NR % 2 ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2; print m}'; }

a=(); b=(); r=()
for ((i = 0; i < runs; i++)); do
    fresh; x=$(elapsed "$bench" "$work/copy")
    fresh; y=$(elapsed exiftool "-AllDates+=1" "$work/copy")
    a+=("$x"); b+=("$y"); r+=("$(awk -v x="$x" -v y="$y" 'BEGIN {printf "%.4f", y / x}')")
done
printf 'DateShiftBench (task manager): median %s ms\n' "$(printf '%s\n' "${a[@]}" | median)"
printf 'exiftool "-AllDates+=1" DIR:   median %s ms\n' "$(printf '%s\n' "${b[@]}" | median)"
printf 'speed-up (exiftool / ours):    median %s over %d runs, %d files, %d cores\n' \
    "$(printf '%s\n' "${r[@]}" | median)" "$runs" "$count" "$(nproc)"
