#!/usr/bin/env bash
# Plays 10 s of a 1080p movie at 30 frames a second through a player on the real clock, as the Quick
# Look panel shows it, and prints the frames shown and dropped: a player that keeps up shows all 300
# and drops none. The second run also draws every frame through the player view, as a screen would.
# The movie is H.264 with a key frame every second and grain, as a phone records it.
#   bench/playback_1080p.sh [BUILD_DIR]
# Build first, in Release: cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVL_TESTS=OFF
#   && cmake --build build/release --target velloran-playback
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/release}"
tool="$build/bench/velloran-playback"
[ -x "$tool" ] || { echo "no $tool: build it first" >&2; exit 2; }
command -v ffmpeg > /dev/null || { echo "ffmpeg is missing: bash scripts/setup" >&2; exit 2; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
movie="$work/movie.mp4"
ffmpeg -nostdin -v error -f lavfi -i "testsrc2=size=1920x1080:rate=30:duration=10,noise=alls=10:allf=t" \
    -c:v libx264 -preset veryfast -g 30 -pix_fmt yuv420p "$movie"
echo "== decoded and shown"
"$tool" "$movie"
echo "== decoded, shown and drawn"
"$tool" "$movie" --draw
