#!/usr/bin/env bash
# Thumbnails of 100 photos of 12 MP at 800 px (the grid's 400 points at scale 2), made by our Quick
# Look generator as the file grid makes them, against vipsthumbnail -s 800 on the same files. Ours is one
# process that makes eight at once; vips runs as a user with as many cores would run it: one
# vipsthumbnail process per core, each over its share of the files (xargs -P). Both read the 100 files
# and write 100 JPEG thumbnails. Prints the core count, each median and the median of the pair-by-pair
# ratios (ours / vips; below 1 is faster).
#   bench/thumbnails_vs_vips.sh [BUILD_DIR] [RUNS]
# Build first, in Release: cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release
#   && cmake --build build/bench --target velloran-thumbnails
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/bench}"
runs="${2:-5}"
tool="$build/bench/velloran-thumbnails"
[ -x "$tool" ] || { echo "no $tool: build it first" >&2; exit 2; }
command -v vipsthumbnail > /dev/null || { echo "vipsthumbnail is missing: bash scripts/setup" >&2; exit 2; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$tool" --make "$work/photos" 100
mkdir -p "$work/ours" "$work/vips"
ours() { "$tool" "$work/ours" "$work"/photos/*.jpg; }
cores=$(nproc)
count=$(find "$work/photos" -name '*.jpg' | wc -l)
share=$(( (count + cores - 1) / cores ))
vips() {
    find "$work/photos" -name '*.jpg' -print0 |
        xargs -0 -P "$cores" -n "$share" vipsthumbnail -s 800 -o "$work/vips/%s.jpg[Q=75]"
}

elapsed() {
    local start end
    start=$(date +%s%N)
    "$@" > /dev/null 2>&1
    end=$(date +%s%N)
    echo $(( (end - start) / 1000 ))
}
median() { sort -n | awk '{a[NR]=$1} END {m = NR % 2 ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2; print m}'; }
ms() { printf '%s\n' "$@" | median | awk '{printf "%.0f", $1/1000}'; }
ratio() { awk -v x="$1" -v y="$2" 'BEGIN {printf "%.4f", x / y}'; }

elapsed ours > /dev/null; elapsed vips > /dev/null # warm the page cache
a=(); b=(); r=()
for ((i = 0; i < runs; i++)); do
    x=$(elapsed ours); y=$(elapsed vips)
    a+=("$x"); b+=("$y"); r+=("$(ratio "$x" "$y")")
done
printf 'cores %s, vipsthumbnail in %s processes of up to %s files\n' "$cores" "$cores" "$share"
printf 'ours          median %s ms\n' "$(ms "${a[@]}")"
printf 'vipsthumbnail median %s ms\n' "$(ms "${b[@]}")"
printf 'ratio ours/vips median %s\n' "$(printf '%s\n' "${r[@]}" | median)"
