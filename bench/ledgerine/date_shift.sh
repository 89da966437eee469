#!/usr/bin/env bash
# Times a +1 h shift of every date of COUNT photos through the task manager (DateShiftBench) against one
# `exiftool -overwrite_original "-AllDates+=1" DIR` over a copy of the same folder (the same job: every file
# rewritten in place, with no copy kept), each on fresh copies, in turns, and prints, with the machine's
# cores and load, the processor time (user + system, all processes) beside the wall time of:
#   - the whole: one process that opens the photos and shifts them at once, timed from outside;
#   - after Apply: what the user waits for once the photos are open: the process opens them, waits WAIT ms
#     as a user choosing the shift does, and times the shift itself, from Apply to the last file written
#     (its processor time that of this process and of the engine's processes over that span).
# Each ratio is the median of the pair-by-pair ratios ours / exiftool's over RUNS runs, beside their range:
# below 1 is less time than exiftool. PHOTOS=camera takes 12 MP photos tagged as a camera tags them
# (bench/camera/camera_photos.sh) instead of small ones. CPUS (say 0,1) holds all three commands to those processors, as `taskset -c` does.
#   bench/ledgerine/date_shift.sh [BUILD_DIR] [COUNT] [RUNS] [WAIT]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build/release}"
count="${2:-1000}"
runs="${3:-5}"
wait="${4:-1500}"
bench="$build/bench/DateShiftBench"
[ -x "$bench" ] || { echo "no $bench: build it first (cmake --build $build --target DateShiftBench)" >&2; exit 2; }
pin=()
[ -n "${CPUS:-}" ] && pin=(taskset -c "$CPUS")

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
if [ "${PHOTOS:-}" = camera ]; then
    bash "$root/bench/camera/camera_photos.sh" "$work/source" "$count"
else
    "$bench" make "$work/source" "$count" > /dev/null
fi

timed() {  # "wall cpu" seconds of one whole run, its output thrown away; fails when the run does
    "${pin[@]}" /usr/bin/time -f '%e %U %S' -o "$work/time" "$@" > /dev/null 2>&1
    awk '{printf "%s %.2f\n", $1, $2 + $3}' "$work/time"
}
applied() {  # "wall cpu" seconds from Apply to the last file written, as the run says
    "${pin[@]}" "$bench" "$work/copy" 0 "$wait" 2>/dev/null |
        awk '/^read .* s, shift .* s;/ {w = $0; sub(/ s;.*/, "", w); sub(/.*shift /, "", w)}
             /^shift processor/ {c = $3} END {print w, c}'
}
fresh() { rm -rf "$work/copy"; cp -r "$work/source" "$work/copy"; }
median() { sort -g | awk '{a[NR]=$1} END {m = NR % 2 ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2; print m}'; }
ratio() { awk -v x="$1" -v y="$2" 'BEGIN {printf "%.3f", x / y}'; }
spread() { sort -g | awk 'NR == 1 {lo = $1} {hi = $1} END {printf "%s-%s", lo, hi}'; }
column() { printf '%s\n' "${@:2}" | awk -v n="$1" '{print $n}' | median; }

whole=(); apply=(); tool=(); rww=(); rwc=(); raw=(); rac=()
load="$(cut -d' ' -f1-3 /proc/loadavg)"
for ((i = 0; i < runs; i++)); do
    fresh; w=$(timed "$bench" "$work/copy")
    fresh; a=$(applied)
    fresh; t=$(timed exiftool -q -overwrite_original "-AllDates+=1" "$work/copy")
    whole+=("$w"); apply+=("$a"); tool+=("$t")
    read -r ww wc <<< "$w"; read -r aw ac <<< "$a"; read -r tw tc <<< "$t"
    rww+=("$(ratio "$ww" "$tw")"); rwc+=("$(ratio "$wc" "$tc")")
    raw+=("$(ratio "$aw" "$tw")"); rac+=("$(ratio "$ac" "$tc")")
done
cores="${CPUS:+processors $CPUS of }$(getconf _NPROCESSORS_ONLN) processors ($(lscpu | sed -n 's/^Model name: *//p' | head -1))"
printf '%-44s %8s %8s %12s %12s %12s %12s\n' "" "wall s" "CPU s" "wall ratio" "CPU ratio" "wall range" "CPU range"
printf '%-44s %8s %8s\n' 'exiftool -AllDates+=1 DIR, whole process' "$(column 1 "${tool[@]}")" "$(column 2 "${tool[@]}")"
printf '%-44s %8s %8s %12s %12s %12s %12s\n' 'ours, open and shift, whole process' "$(column 1 "${whole[@]}")" \
    "$(column 2 "${whole[@]}")" "$(printf '%s\n' "${rww[@]}" | median)" "$(printf '%s\n' "${rwc[@]}" | median)" \
    "$(printf '%s\n' "${rww[@]}" | spread)" "$(printf '%s\n' "${rwc[@]}" | spread)"
printf '%-44s %8s %8s %12s %12s %12s %12s\n' 'ours, after Apply with the photos open' "$(column 1 "${apply[@]}")" \
    "$(column 2 "${apply[@]}")" "$(printf '%s\n' "${raw[@]}" | median)" "$(printf '%s\n' "${rac[@]}" | median)" \
    "$(printf '%s\n' "${raw[@]}" | spread)" "$(printf '%s\n' "${rac[@]}" | spread)"
printf '%d runs, %d %sfiles, %s, load %s at the start, %s at the end\n' "$runs" "$count" "${PHOTOS:+$PHOTOS }" "$cores" "$load" \
    "$(cut -d' ' -f1-3 /proc/loadavg)"
