#!/usr/bin/env bash
# What the desktop's accessibility bridge costs the extension's first frame with its tags (as
# first_frame.sh times it) and the command's cold print (no display), run in turn: with the bridge off
# (NO_AT_BRIDGE=1), on with AT-SPI's bus up and no assistive technology listening, and on with a listener
# registered for the events a screen reader follows (where /usr/bin/python3 has pyatspi). Medians of wall
# and CPU (user+sys of the watcher and the program it ends) for each. Under an Xvfb and a session bus of
# its own; build with -DCMAKE_BUILD_TYPE=Release.
#   bench/screen/accessibility_cost.sh [BUILD_DIR] [FILE] [RUNS]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(realpath "${1:-$root/build/release}")"
file="$(realpath "${2:-$root/VelloranForPhotos/resources/Sample.jpg}")"
runs="${3:-15}"
viewer="$build/host/velloran-photos"
watch="$build/bench/velloran-first-frame"
for program in "$viewer" "$watch"; do
    [ -x "$program" ] || { echo "no $program: build it first (cmake --build $build)" >&2; exit 2; }
done
command -v dbus-run-session > /dev/null || { echo "the benchmark needs dbus-run-session (dbus)" >&2; exit 2; }
if [ -z "${VL_BENCH_OWN_BUS:-}" ]; then
    VL_BENCH_OWN_BUS=1 exec dbus-run-session -- "$0" "$build" "$file" "$runs"
fi
source "$root/bench/screen/xvfb.sh"
start_xvfb
unset AT_SPI_BUS_ADDRESS

listener_pid=""
stop_listener() { if [ -n "$listener_pid" ]; then kill "$listener_pid" 2> /dev/null; wait "$listener_pid" 2> /dev/null || true; listener_pid=""; fi; }
trap 'stop_listener; kill "$xvfb_pid" 2> /dev/null; wait "$xvfb_pid" 2> /dev/null; rm -rf "$xvfb_work"' EXIT
start_listener() {
    /usr/bin/python3 - > "$xvfb_work/listener.log" 2>&1 << 'EOF' &
import pyatspi
def heard(event):
    pass
for kind in ("object:state-changed:focused", "object:text-changed", "object:selection-changed",
             "object:children-changed", "object:property-change", "window:"):
    pyatspi.Registry.registerEventListener(heard, kind)
print("listening", flush=True)
pyatspi.Registry.start()
EOF
    listener_pid=$!
    for ((i = 0; i < 100; i++)); do grep -q listening "$xvfb_work/listener.log" 2> /dev/null && return 0; sleep 0.1; done
    echo "the listener did not start: $(cat "$xvfb_work/listener.log")" >&2; exit 2
}
has_pyatspi() { /usr/bin/python3 -c 'import pyatspi' 2> /dev/null; }

# One run: "WALL CPU" in milliseconds.
frame_run() {  # MODE
    local out
    if [ "$1" = off ]; then out=$(NO_AT_BRIDGE=1 /usr/bin/time -f 'cpu %U %S' "$watch" table -- "$viewer" "$file" 2>&1)
    else out=$(env -u NO_AT_BRIDGE /usr/bin/time -f 'cpu %U %S' "$watch" table -- "$viewer" "$file" 2>&1); fi
    awk '$1 == "first-frame" {w = $2} $1 == "cpu" {c = ($2 + $3) * 1000} END {if (w == "") exit 1; printf "%s %.0f\n", w, c}' <<< "$out"
}
print_run() {  # MODE: the cold print, with no display
    local out
    if [ "$1" = off ]; then out=$(NO_AT_BRIDGE=1 DISPLAY= /usr/bin/time -f 'all %e %U %S' "$viewer" "$file" 2>&1 > /dev/null)
    else out=$(env -u NO_AT_BRIDGE DISPLAY= /usr/bin/time -f 'all %e %U %S' "$viewer" "$file" 2>&1 > /dev/null); fi
    awk '$1 == "all" {printf "%.1f %.0f\n", $2 * 1000, ($3 + $4) * 1000}' <<< "$out"
}
median() { sort -n | awk '{a[NR]=$1} END {m = NR % 2 ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2; printf "%.1f", m}'; }

modes=(off on-idle)
# VL_BENCH_LISTENER=0 leaves the listened runs out.
if [ "${VL_BENCH_LISTENER:-1}" = 1 ] && has_pyatspi; then modes+=(on-listened); fi
declare -A wall cpu
for what in frame print; do
    for mode in "${modes[@]}"; do wall[$what.$mode]=""; cpu[$what.$mode]=""; done
done
run_mode() {  # MODE: one frame run and one print run
    local mode=$1 bridge=on figures
    [ "$mode" = off ] && bridge=off
    [ "$mode" = on-listened ] && start_listener
    figures=$(frame_run "$bridge") || { echo "a frame run gave no figure" >&2; exit 1; }
    wall[frame.$mode]+="${figures% *} "; cpu[frame.$mode]+="${figures#* } "
    figures=$(print_run "$bridge")
    wall[print.$mode]+="${figures% *} "; cpu[print.$mode]+="${figures#* } "
    stop_listener
}
for mode in "${modes[@]}"; do run_mode "$mode"; done  # warm the caches and start AT-SPI's bus
for what in frame print; do for mode in "${modes[@]}"; do wall[$what.$mode]=""; cpu[$what.$mode]=""; done; done
for ((i = 0; i < runs; i++)); do
    for mode in "${modes[@]}"; do run_mode "$mode"; done
done
echo "$(basename "$file"), $(nproc) processors, load $(cut -d' ' -f1-3 /proc/loadavg):"
for what in frame print; do
    for mode in "${modes[@]}"; do
        printf '%-6s %-12s wall median %8s ms   cpu median %8s ms\n' "$what" "$mode" \
            "$(tr ' ' '\n' <<< "${wall[$what.$mode]}" | grep . | median)" \
            "$(tr ' ' '\n' <<< "${cpu[$what.$mode]}" | grep . | median)"
    done
done
printf 'medians of %d runs of each, taken in turn; frame: to the first frame with the tags, print: the whole\n' "$runs"
printf 'cold print; modes: bridge off (NO_AT_BRIDGE=1), on with no listener, on with a listener\n'
