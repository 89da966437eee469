#!/usr/bin/env bash
# Times the viewer's cold start on one photo against one plain engine run on the same file, and prints
# each median and the median of the pair-by-pair ratios. A third command shows the least a client of the
# engine's server can take: the server alone, its requests read from a file, answering the viewer's two
# (the start check and the read) with no client at all.
#   bench/viewer_cold_start.sh [BUILD_DIR] [FILE] [RUNS]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/release}"
file="$(realpath "${2:-$root/VelloranForPhotos/resources/Sample.jpg}")"
runs="${3:-30}"
viewer="$build/host/velloran-photos"
server="$root/platform/ledgerine/engine/engine-server.pl"
[ -x "$viewer" ] || { echo "no $viewer: build it first (cmake --build $build --target velloran-photos)" >&2; exit 2; }
case "$file" in *[\\\"]*|*[![:print:]]*) echo "the file name must be plain printable text for the request file" >&2; exit 2 ;; esac

requests="$(mktemp)"
trap 'rm -f "$requests"' EXIT
# The viewer's own requests: see ExifToolEngine::launch and readRequest.
frame() { printf '%d\n%s' "$(printf '%s' "$1" | wc -c)" "$1"; }
{ frame '{"op":"hello"}'; frame '{"op":"read","binary":1,"composite":0,"unknown":0,"files":["'"$file"'"]}'; } > "$requests"
persistent() { perl "$server" < "$requests"; }

elapsed() {  # microseconds of one whole run, its output thrown away
    local start end
    start=$(date +%s%N)
    "$@" > /dev/null 2>&1
    end=$(date +%s%N)
    echo $(( (end - start) / 1000 ))
}
median() { sort -n | awk '{a[NR]=$1} END {m = NR % 2 ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2; print m}'; }
ms() { printf '%s\n' "$@" | median | awk '{printf "%.1f", $1/1000}'; }
ratio() { awk -v x="$1" -v y="$2" 'BEGIN {printf "%.4f", x / y}'; }

elapsed "$viewer" "$file" > /dev/null; elapsed exiftool -j -G1 -a "$file" > /dev/null; elapsed persistent > /dev/null  # warm the caches
a=(); b=(); c=(); ra=(); rc=()
for ((i = 0; i < runs; i++)); do
    x=$(elapsed "$viewer" "$file"); y=$(elapsed exiftool -j -G1 -a "$file"); z=$(elapsed persistent)
    a+=("$x"); b+=("$y"); c+=("$z"); ra+=("$(ratio "$x" "$y")"); rc+=("$(ratio "$z" "$y")")
done
printf 'viewer      %s: median %s ms, ratio %.3f\n' "$(basename "$viewer")" "$(ms "${a[@]}")" "$(printf '%s\n' "${ra[@]}" | median)"
printf 'server      engine-server.pl, no client: median %s ms, ratio %.3f\n' "$(ms "${c[@]}")" "$(printf '%s\n' "${rc[@]}" | median)"
printf 'engine      exiftool -j -G1 -a: median %s ms\n' "$(ms "${b[@]}")"
printf 'ratios are medians of %d runs taken in turn, each against the plain run beside it\n' "$runs"
