#!/usr/bin/env bash
# The thumbnail of a 1080p movie at 800 px (the grid's 400 points at scale 2), made by our Quick Look
# generator as the file grid makes it, against `ffmpeg -ss 1 -i movie -frames:v 1 -vf scale=800:-1
# out.jpg` on the same file. Each command is a whole process that reads the movie and writes one JPEG.
# The movie is 10 s of 1920 x 1080 at 30 frames a second in H.264 with a key frame every second, as a
# phone records it, with grain so that its frames are of a camera's size. Prints each median and the
# median of the pair-by-pair ratios (ours / ffmpeg; below 1 is faster).
#   bench/video_thumbnail_vs_ffmpeg.sh [BUILD_DIR] [RUNS]
# Build first, in Release: cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVL_TESTS=OFF
#   && cmake --build build/release --target velloran-thumbnails
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/release}"
runs="${2:-11}"
tool="$build/bench/velloran-thumbnails"
[ -x "$tool" ] || { echo "no $tool: build it first" >&2; exit 2; }
command -v ffmpeg > /dev/null || { echo "ffmpeg is missing: bash scripts/setup" >&2; exit 2; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
movie="$work/movie.mp4"
ffmpeg -nostdin -v error -f lavfi -i "testsrc2=size=1920x1080:rate=30:duration=10,noise=alls=10:allf=t" \
    -c:v libx264 -preset veryfast -g 30 -pix_fmt yuv420p "$movie"
mkdir -p "$work/ours"
ours() { "$tool" "$work/ours" "$movie"; }
theirs() { ffmpeg -nostdin -v error -y -ss 1 -i "$movie" -frames:v 1 -vf scale=800:-1 "$work/out.jpg"; }

elapsed() {
    local start end
    start=$(date +%s%N)
    "$@" > /dev/null 2>&1
    end=$(date +%s%N)
    echo $(( (end - start) / 1000 ))
}
median() { sort -n | awk '{a[NR]=$1} END {m = NR % 2 ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2; print m}'; }
ms() { printf '%s\n' "$@" | median | awk '{printf "%.1f", $1/1000}'; }
ratio() { awk -v x="$1" -v y="$2" 'BEGIN {printf "%.4f", x / y}'; }

elapsed ours > /dev/null; elapsed theirs > /dev/null # warm the page cache
a=(); b=(); r=()
for ((i = 0; i < runs; i++)); do
    x=$(elapsed ours); y=$(elapsed theirs)
    a+=("$x"); b+=("$y"); r+=("$(ratio "$x" "$y")")
done
printf 'ours   median %s ms\n' "$(ms "${a[@]}")"
printf 'ffmpeg median %s ms\n' "$(ms "${b[@]}")"
printf 'ratio ours/ffmpeg median %s\n' "$(printf '%s\n' "${r[@]}" | median)"
