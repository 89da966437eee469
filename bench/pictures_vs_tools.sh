#!/usr/bin/env bash
# A 12 MP photo as HEIC and as WebP, decoded by the image source as the viewer decodes its preview and
# whole, and made into a grid thumbnail, side by side with the formats' own commands on the same file:
# heif-convert (to a JPEG, and to raw Y4M, its cheapest output), dwebp (to PPM, whole and scaled) and
# vipsthumbnail -s 800. Ours writes the raw pixels it decoded, so that neither side pays for an encoder
# the other skips, except heif-convert's JPEG, which is how a person runs it. Every pair runs in turn under
# farm-bench (wall and CPU, medians of the pair-by-pair ratios), on all cores and on two (taskset 0,1).
#   bench/pictures_vs_tools.sh [BUILD_DIR] [RUNS]
# Build first, in Release: cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release
#   && cmake --build build/bench --target velloran-picture velloran-thumbnails
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/bench}"
runs="${2:-7}"
picture="$build/bench/velloran-picture"
thumbnails="$build/bench/velloran-thumbnails"
for tool in "$picture" "$thumbnails"; do
    [ -x "$tool" ] || { echo "no $tool: build it first" >&2; exit 2; }
done
for command in heif-enc heif-convert cwebp dwebp vipsthumbnail farm-bench; do
    command -v "$command" > /dev/null || { echo "$command is missing: bash scripts/setup" >&2; exit 2; }
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$thumbnails" --make "$work/source" 1 > /dev/null
jpeg="$work/source/photo-000.jpg"
heif-enc -q 90 -o "$work/photo.heic" "$jpeg" > /dev/null
cwebp -quiet -q 90 "$jpeg" -o "$work/photo.webp"
mkdir -p "$work/ours" "$work/vips"

pair() {
    local title="$1" ours="$2" theirs="$3"
    for pin in all 0,1; do
        echo "== $title, cores: $pin"
        if [ "$pin" = all ]; then
            farm-bench -n "$runs" --timeout 600 --vs "$theirs" -- sh -c "$ours"
        else
            farm-bench -n "$runs" --timeout 600 --pin "$pin" --vs "$theirs" -- sh -c "$ours"
        fi
    done
}

# The viewer's preview: a window's preview is about 1200 pixels on its larger side.
pair "HEIC preview (ours at 1200 px) vs heif-convert to JPEG" \
    "exec $picture preview $work/photo.heic 1200 $work/ours.raw" \
    "heif-convert -q 90 $work/photo.heic $work/theirs.jpg"
pair "HEIC whole (ours, raw RGBA) vs heif-convert to Y4M" \
    "exec $picture full $work/photo.heic $work/ours.raw" \
    "heif-convert $work/photo.heic $work/theirs.y4m"
pair "WebP whole (ours, raw RGBA) vs dwebp to PPM" \
    "exec $picture full $work/photo.webp $work/ours.raw" \
    "dwebp -quiet $work/photo.webp -ppm -o $work/theirs.ppm"
pair "WebP preview (ours at 1200 px) vs dwebp scaled to PPM" \
    "exec $picture preview $work/photo.webp 1200 $work/ours.raw" \
    "dwebp -quiet $work/photo.webp -scale 1200 900 -ppm -o $work/theirs.ppm"
for type in heic webp; do
    pair "${type^^} thumbnail at 800 px (ours, as the grid makes it) vs vipsthumbnail -s 800" \
        "exec $thumbnails $work/ours $work/photo.$type" \
        "vipsthumbnail -s 800 -o $work/vips/%s.jpg[Q=75] $work/photo.$type"
done
