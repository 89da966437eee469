#!/usr/bin/env bash
# Times the import of COUNT tagged JPEGs through the task manager (ImportFolderBench, a whole process)
# against one `exiftool -j -G1 -a DIR` over the same folder, in turns, and prints the processor time
# (user + system, all processes) beside the wall time of each, with the machine's cores and load. Each
# ratio is the median of the pair-by-pair ratios ours / exiftool's over RUNS runs, beside their range: below
# 1 is less time than exiftool. PHOTOS=camera takes 12 MP photos tagged as a camera tags them
# (bench/camera/camera_photos.sh) instead of small ones. CPUS (say 0,1) holds both commands to those processors, as `taskset -c` does.
#   bench/ledgerine/import_folder.sh [BUILD_DIR] [COUNT] [RUNS]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build/release}"
count="${2:-1000}"
runs="${3:-5}"
bench="$build/bench/ImportFolderBench"
[ -x "$bench" ] || { echo "no $bench: build it first (cmake --build $build --target ImportFolderBench)" >&2; exit 2; }
pin=()
[ -n "${CPUS:-}" ] && pin=(taskset -c "$CPUS")

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
if [ "${PHOTOS:-}" = camera ]; then
    bash "$root/bench/camera/camera_photos.sh" "$work/photos" "$count"
else
    "$bench" make "$work/photos" "$count" > /dev/null
fi

timed() {  # "wall cpu" seconds of one whole run, its output thrown away; fails when the run does
    "${pin[@]}" /usr/bin/time -f '%e %U %S' -o "$work/time" "$@" > /dev/null 2>&1
    awk '{printf "%s %.2f\n", $1, $2 + $3}' "$work/time"
}
median() { sort -g | awk '{a[NR]=$1} END {m = NR % 2 ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2; print m}'; }
ratio() { awk -v x="$1" -v y="$2" 'BEGIN {printf "%.3f", x / y}'; }
spread() { sort -g | awk 'NR == 1 {lo = $1} {hi = $1} END {printf "%s-%s", lo, hi}'; }
column() { printf '%s\n' "${@:2}" | awk -v n="$1" '{print $n}' | median; }

ours=(); tool=(); rw=(); rc=()
load="$(cut -d' ' -f1-3 /proc/loadavg)"
for ((i = 0; i < runs; i++)); do
    o=$(timed "$bench" "$work/photos")
    t=$(timed exiftool -j -G1 -a "$work/photos")
    ours+=("$o"); tool+=("$t")
    read -r ow oc <<< "$o"; read -r tw tc <<< "$t"
    rw+=("$(ratio "$ow" "$tw")"); rc+=("$(ratio "$oc" "$tc")")
done
cores="${CPUS:+processors $CPUS of }$(getconf _NPROCESSORS_ONLN) processors ($(lscpu | sed -n 's/^Model name: *//p' | head -1))"
printf '%-36s %8s %8s %12s %12s %12s %12s\n' "" "wall s" "CPU s" "wall ratio" "CPU ratio" "wall range" "CPU range"
printf '%-36s %8s %8s\n' 'exiftool -j -G1 -a DIR' "$(column 1 "${tool[@]}")" "$(column 2 "${tool[@]}")"
printf '%-36s %8s %8s %12s %12s %12s %12s\n' 'ours, the import, whole process' "$(column 1 "${ours[@]}")" \
    "$(column 2 "${ours[@]}")" "$(printf '%s\n' "${rw[@]}" | median)" "$(printf '%s\n' "${rc[@]}" | median)" \
    "$(printf '%s\n' "${rw[@]}" | spread)" "$(printf '%s\n' "${rc[@]}" | spread)"
printf '%d runs, %d %sfiles, %s, load %s at the start, %s at the end\n' "$runs" "$count" "${PHOTOS:+$PHOTOS }" "$cores" "$load" \
    "$(cut -d' ' -f1-3 /proc/loadavg)"
