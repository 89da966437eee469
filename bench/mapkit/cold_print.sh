#!/usr/bin/env bash
# The cold print of the table (the command on a photo, with no display) draws no map, so it must read
# none of the map's data. This traces the files the command opens and fails when it opens one of them,
# then times the print with the world map installed against the print with the map's folder empty, in
# turn, and gives each median: they should not differ.
#   bench/mapkit/cold_print.sh [BUILD_DIR] [FILE] [RUNS]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build/release}"
file="$(realpath "${2:-$root/VelloranForPhotos/resources/Sample.jpg}")"
runs="${3:-20}"
viewer="$build/host/velloran-photos"
[ -x "$viewer" ] || { echo "no $viewer: build it first (cmake --build $build --target velloran-photos)" >&2; exit 2; }
command -v strace > /dev/null || { echo "the trace needs strace (Debian's strace)" >&2; exit 2; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/no-map"
print() { env -u DISPLAY -u WAYLAND_DISPLAY XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" "$@"; }

print strace -f -qq -e trace=openat,open -o "$work/trace" "$viewer" "$file" > /dev/null 2>&1
if grep -E 'countries-(110m|50m|10m)\.json|cities\.pbf' "$work/trace"; then
    echo "the cold print opened the map's data (above)" >&2
    exit 1
fi
echo "cold print: none of the world map's or the place list's files opened"

elapsed() {  # microseconds of one whole run, its output thrown away
    local start end
    start=$(date +%s%N)
    "$@" > /dev/null 2>&1
    end=$(date +%s%N)
    echo $(( (end - start) / 1000 ))
}
median() { sort -n | awk '{a[NR]=$1} END {m = NR % 2 ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2; printf "%.1f", m/1000}'; }
with=(); without=()
elapsed print "$viewer" "$file" > /dev/null  # warm the caches
for ((i = 0; i < runs; i++)); do
    with+=("$(elapsed print "$viewer" "$file")")
    without+=("$(elapsed print env VL_NATURAL_EARTH="$work/no-map" "$viewer" "$file")")
done
printf 'map installed   median %s ms\n' "$(printf '%s\n' "${with[@]}" | median)"
printf 'map folder empty median %s ms\n' "$(printf '%s\n' "${without[@]}" | median)"
printf 'medians of %d runs taken in turn\n' "$runs"
