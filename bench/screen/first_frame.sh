#!/usr/bin/env bash
# Times the command on a photo from its start to the first frame of the extension's window that shows
# the photo's tags (the first view dump listing the table's rows, which the program writes once that
# frame is on the X server), against one plain `exiftool -j -G1 -a` run on the same photo, pair by pair,
# and beside them a bare GTK window's first frame (its first damage event). Without a FILE (or with ""),
# on the sample photo and then on a 24 MP photo it makes (ffmpeg's test picture with the sample's tags).
# Under an Xvfb of its own at GDK_SCALE=2; build with -DCMAKE_BUILD_TYPE=Release.
#   bench/screen/first_frame.sh [BUILD_DIR] [FILE] [RUNS]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build/release}"
sample="$root/VelloranForPhotos/resources/Sample.jpg"
files=()
if [ -n "${2:-}" ]; then files=("$(realpath "$2")"); fi
runs="${3:-20}"
viewer="$build/host/velloran-photos"
watch="$build/bench/velloran-first-frame"
bare="$build/bench/velloran-bare-window"
for program in "$viewer" "$watch" "$bare"; do
    [ -x "$program" ] || { echo "no $program: build it first (cmake --build $build)" >&2; exit 2; }
done
source "$root/bench/screen/xvfb.sh"
start_xvfb
if [ ${#files[@]} -eq 0 ]; then
    command -v ffmpeg > /dev/null || { echo "making the 24 MP photo needs ffmpeg" >&2; exit 2; }
    large="$xvfb_work/large-24mp.jpg"
    ffmpeg -v error -f lavfi -i testsrc2=size=6000x4000 -frames:v 1 -q:v 3 "$large"
    exiftool -q -overwrite_original -TagsFromFile "$sample" -all:all "$large"
    files=("$sample" "$large")
fi

figure() { "$watch" "$@" | awk '$1 == "first-frame" {print $2}'; }
median() { sort -n | awk '{a[NR]=$1} END {m = NR % 2 ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2; printf "%.1f", m}'; }
ratio() { awk -v x="$1" -v y="$2" 'BEGIN {printf "%.4f", x / y}'; }

for file in "${files[@]}"; do
figure table -- "$viewer" "$file" > /dev/null; figure exit -- exiftool -j -G1 -a "$file" > /dev/null  # warm
a=(); b=(); c=(); r=()
for ((i = 0; i < runs; i++)); do
    x=$(figure table -- "$viewer" "$file"); y=$(figure exit -- exiftool -j -G1 -a "$file")
    z=$(figure damage -- "$bare")
    [ -n "$x" ] && [ -n "$y" ] && [ -n "$z" ] || { echo "run $i gave no figure" >&2; exit 1; }
    a+=("$x"); b+=("$y"); c+=("$z"); r+=("$(ratio "$x" "$y")")
done
echo "$(basename "$file"):"
printf 'extension   first frame with the tags: median %s ms, ratio %s\n' "$(printf '%s\n' "${a[@]}" | median)" \
    "$(printf '%s\n' "${r[@]}" | sort -n | awk '{a[NR]=$1} END {m = NR % 2 ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2; printf "%.3f", m}')"
printf 'bare GTK    first frame: median %s ms\n' "$(printf '%s\n' "${c[@]}" | median)"
printf 'engine      exiftool -j -G1 -a: median %s ms\n' "$(printf '%s\n' "${b[@]}" | median)"
done
printf 'ratios are medians of %d runs taken in turn, each against the plain run beside it\n' "$runs"
