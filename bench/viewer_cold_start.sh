#!/usr/bin/env bash
# Times the viewer's cold start on one photo against one plain engine run on the same file, the two in
# turn, and prints each median and the median of the pair-by-pair ratios.
#   bench/viewer_cold_start.sh [BUILD_DIR] [FILE] [RUNS]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/release}"
file="${2:-$root/VelloranForPhotos/resources/Sample.jpg}"
runs="${3:-30}"
viewer="$build/host/velloran-photos"
[ -x "$viewer" ] || { echo "no $viewer: build it first (cmake --build $build --target velloran-photos)" >&2; exit 2; }

elapsed() {  # milliseconds of one whole run, its output thrown away
    local start end
    start=$(date +%s%N)
    "$@" > /dev/null 2>&1
    end=$(date +%s%N)
    echo $(( (end - start) / 1000 ))
}
median() { sort -n | awk '{a[NR]=$1} END {m = NR % 2 ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2; print m}'; }

elapsed "$viewer" "$file" > /dev/null; elapsed exiftool -j -G1 -a "$file" > /dev/null  # warm the caches
a=(); b=(); r=()
for ((i = 0; i < runs; i++)); do
    x=$(elapsed "$viewer" "$file"); y=$(elapsed exiftool -j -G1 -a "$file")
    a+=("$x"); b+=("$y"); r+=("$(awk -v x="$x" -v y="$y" 'BEGIN {printf "%.4f", x / y}')")
done
printf 'viewer  %s: median %.1f ms\n' "$(basename "$viewer")" "$(printf '%s\n' "${a[@]}" | median | awk '{print $1/1000}')"
printf 'engine  exiftool -j -G1 -a: median %.1f ms\n' "$(printf '%s\n' "${b[@]}" | median | awk '{print $1/1000}')"
printf 'ratio   median of %d pairs: %.3f\n' "$runs" "$(printf '%s\n' "${r[@]}" | median)"
