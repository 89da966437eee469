#!/usr/bin/env bash
# Times a +1 h shift of every date of COUNT photos through the task manager (DateShiftBench) against one
# `exiftool "-AllDates+=1" DIR` over a copy of the same folder, each on fresh copies, in turns, and prints
# two figures side by side, with the machine's cores:
#   - the whole: one process that opens the photos and shifts them at once, timed from outside;
#   - after Apply: what the user waits for once the photos are open: the process opens them, waits WAIT ms
#     as a user choosing the shift does, and times the shift itself, from Apply to the last file written.
# Each is the median of the pair-by-pair ratios exiftool / ours over RUNS runs. On a machine that other
# work keeps busy, the many small requests of ours wait on the scheduler far more than one exiftool
# process does; run it there as root under `chrt -r 1` so that all three get the cores as on a quiet one.
#   bench/ledgerine/date_shift.sh [BUILD_DIR] [COUNT] [RUNS] [WAIT]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build/release}"
count="${2:-1000}"
runs="${3:-5}"
wait="${4:-1500}"
bench="$build/bench/DateShiftBench"
[ -x "$bench" ] || { echo "no $bench: build it first (cmake --build $build --target DateShiftBench)" >&2; exit 2; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$bench" make "$work/source" "$count" > /dev/null

now() { date +%s%N; }
elapsed() {  # milliseconds of one whole run, its output thrown away; fails when the run does
    local start end
    start=$(now)
    "$@" > /dev/null 2>&1
    end=$(now)
    echo $(( (end - start) / 1000000 ))
}
applied() {  # milliseconds from Apply to the last file written, as the run says; fails when the run does
    "$bench" "$work/copy" 0 "$wait" 2>/dev/null | awk '/^read .* s, shift .* s;/ {sub(/ s;.*/, ""); sub(/.*shift /, ""); printf "%d\n", $0 * 1000}'
}
fresh() { rm -rf "$work/copy"; cp -r "$work/source" "$work/copy"; }
median() { sort -n | awk '{a[NR]=$1} END {m = NR % 2 ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2; print m}'; }
ratio() { awk -v x="$1" -v y="$2" 'BEGIN {printf "%.4f", y / x}'; }

whole=(); apply=(); tool=(); rw=(); ra=()
for ((i = 0; i < runs; i++)); do
    fresh; w=$(elapsed "$bench" "$work/copy")
    fresh; a=$(applied)
    fresh; t=$(elapsed exiftool "-AllDates+=1" "$work/copy")
    whole+=("$w"); apply+=("$a"); tool+=("$t")
    rw+=("$(ratio "$w" "$t")"); ra+=("$(ratio "$a" "$t")")
done
cores="$(nproc) cores ($(lscpu | sed -n 's/^Model name: *//p' | head -1))"
printf 'exiftool "-AllDates+=1" DIR, whole process: median %s ms\n' "$(printf '%s\n' "${tool[@]}" | median)"
printf 'ours, open and shift, whole process:        median %s ms, %sx faster\n' \
    "$(printf '%s\n' "${whole[@]}" | median)" "$(printf '%s\n' "${rw[@]}" | median)"
printf 'ours, after Apply with the photos open:     median %s ms, %sx faster\n' \
    "$(printf '%s\n' "${apply[@]}" | median)" "$(printf '%s\n' "${ra[@]}" | median)"
printf '%d runs, %d files, %s\n' "$runs" "$count" "$cores"
