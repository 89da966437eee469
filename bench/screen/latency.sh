#!/usr/bin/env bash
# Times a wheel notch over a table of 5,000 rows, from the XTest event to the end of the repaint it causes
# (goal: 95th percentile at most 8 ms), and a key typed into a text field, from the XTest key press to the
# window's damage event (at most 16 ms), in a window shown through the display backend, under an Xvfb of
# its own at GDK_SCALE=2. Build with -DCMAKE_BUILD_TYPE=Release.
#   bench/screen/latency.sh [BUILD_DIR] [EVENTS]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build/release}"
events="${2:-300}"
tool="$build/host/velloran-screen-latency"
[ -x "$tool" ] || { echo "no $tool: build it first (cmake --build $build --target velloran-screen-latency)" >&2; exit 2; }
source "$root/bench/screen/xvfb.sh"
start_xvfb
echo "scrolling, $events wheel notches:"
timeout 600 "$tool" scroll "$events"
echo "typing, $events keys:"
timeout 600 "$tool" type "$events"
