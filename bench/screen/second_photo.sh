#!/usr/bin/env bash
# A second photo opened while the program runs: on a session bus of the benchmark's own, the command on
# a first photo runs on, and each later command on another photo hands it to that program, which opens
# it in a window of its own. Times each later command from its start to the running program's dump that
# shows the new window's table, against one plain `exiftool -j -G1 -a` run on the same photo, pair by
# pair; gives the later command's own CPU (with the engine it started and ended) and the running
# program's. Then the memory of twelve photos open at once: the proportional set size (PSS, from
# /proc/PID/smaps_rollup) summed over every process, the engines' included, in one program, against
# twelve programs of their own (--new-instance), as before the hand-over. Under an Xvfb of its own at
# GDK_SCALE=2; build with -DCMAKE_BUILD_TYPE=Release.
#   bench/screen/second_photo.sh [BUILD_DIR] [RUNS]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build/release}"
runs="${2:-11}"
viewer="$build/host/velloran-photos"
watch="$build/bench/velloran-first-frame"
for program in "$viewer" "$watch"; do
    [ -x "$program" ] || { echo "no $program: build it first (cmake --build $build)" >&2; exit 2; }
done
command -v dbus-daemon > /dev/null || { echo "the benchmark needs dbus-daemon (Debian's dbus-daemon)" >&2; exit 2; }
source "$root/bench/screen/xvfb.sh"
start_xvfb
work="$(mktemp -d)"
pids=()
bus_pid=""
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2> /dev/null || true; done
    [ -n "$bus_pid" ] && kill "$bus_pid" 2> /dev/null
    rm -rf "$work"
}
trap 'cleanup; kill "$xvfb_pid" 2> /dev/null; wait "$xvfb_pid" 2> /dev/null; rm -rf "$xvfb_work"' EXIT

dbus-daemon --session --fork --print-address=1 --print-pid=1 > "$work/bus"
export DBUS_SESSION_BUS_ADDRESS="$(sed -n 1p "$work/bus")"
bus_pid="$(sed -n 2p "$work/bus")"

sample="$root/VelloranForPhotos/resources/Sample.jpg"
for ((i = 0; i <= runs + 12; i++)); do cp "$sample" "$work/photo-$i.jpg"; done

# The running program's and its engines' processes, and the sum of their PSS in kB.
tree() { local pid=$1; echo "$pid"; for child in $(cat /proc/"$pid"/task/*/children 2> /dev/null); do tree "$child"; done; }
pss() { local total=0 kb; for pid in "$@"; do for p in $(tree "$pid"); do
        kb=$(awk '/^Pss:/ {print $2}' /proc/"$p"/smaps_rollup 2> /dev/null || echo 0); total=$((total + ${kb:-0})); done; done; echo "$total"; }
cpu() { local total=0 t; for p in $(tree "$1"); do
        t=$(awk '{print $14 + $15}' /proc/"$p"/stat 2> /dev/null || echo 0); total=$((total + t)); done
        awk -v t="$total" -v hz="$(getconf CLK_TCK)" 'BEGIN {printf "%.3f", t / hz}'; }
wait_for_tables() {  # until the dump shows N windows with their tables, bounded
    local dump=$1 want=$2
    for ((t = 0; t < 600; t++)); do
        python3 - "$dump" "$want" <<'PY' && return 0
import json, sys
def rows(views):
    return any(("rows" in v and len(v["rows"]) > 3) or rows(v.get("subviews", [])) for v in views)
try:
    d = json.load(open(sys.argv[1]))
except Exception:
    sys.exit(1)
sys.exit(0 if sum(1 for w in d.get("windows", []) if rows(w.get("views", []))) >= int(sys.argv[2]) else 1)
PY
        sleep 0.1
    done
    echo "no $want windows with tables in $dump" >&2; exit 1
}
median() { sort -n | awk '{a[NR]=$1} END {m = NR % 2 ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2; printf "%.3f", m}'; }

export VL_SCREEN_DUMP="$work/dump.json"
"$viewer" "$work/photo-0.jpg" > "$work/first.log" 2>&1 &
first=$!; pids+=("$first")
wait_for_tables "$VL_SCREEN_DUMP" 1
"$watch" exit -- exiftool -j -G1 -a "$sample" > /dev/null  # warm

a=(); b=(); r=(); c=(); p=()
for ((i = 1; i <= runs; i++)); do
    before=$(cpu "$first")
    out=$("$watch" another -- "$viewer" "$work/photo-$i.jpg")
    x=$(awk '$1 == "first-frame" {print $2}' <<< "$out"); own=$(awk '$1 == "command-cpu" {print $2}' <<< "$out")
    after=$(cpu "$first")
    y=$("$watch" exit -- exiftool -j -G1 -a "$work/photo-$i.jpg" | awk '$1 == "first-frame" {print $2}')
    [ -n "$x" ] && [ -n "$y" ] || { echo "run $i gave no figure" >&2; exit 1; }
    a+=("$x"); b+=("$y"); r+=("$(awk -v x="$x" -v y="$y" 'BEGIN {printf "%.4f", x / y}')")
    c+=("${own:-0}"); p+=("$(awk -v a="$after" -v b="$before" 'BEGIN {printf "%.3f", a - b}')")
done
printf 'second photo  first frame in the running program: median %s ms, ratio %s\n' \
    "$(printf '%s\n' "${a[@]}" | median)" "$(printf '%s\n' "${r[@]}" | median)"
printf '              CPU: the later command %s s, the running program %s s\n' \
    "$(printf '%s\n' "${c[@]}" | median)" "$(printf '%s\n' "${p[@]}" | median)"
printf 'engine        exiftool -j -G1 -a: median %s ms\n' "$(printf '%s\n' "${b[@]}" | median)"
printf 'ratios are medians of %d runs taken in turn, each against the plain run beside it\n' "$runs"

# Twelve photos at once in one program: the first and eleven handed to it (runs of them are open).
for ((i = runs + 1; i <= 11; i++)); do "$viewer" "$work/photo-$i.jpg" > /dev/null 2>&1; done
wait_for_tables "$VL_SCREEN_DUMP" 12
one=$(pss "$first")
engines=$(for p in $(tree "$first"); do tr '\0' ' ' < /proc/"$p"/cmdline 2> /dev/null; echo; done | grep -c engine-server || true)
kill "$first"; wait "$first" 2> /dev/null || true; pids=()

# As before: twelve programs of their own.
for ((i = 0; i < 12; i++)); do
    VL_SCREEN_DUMP="$work/dump-$i.json" "$viewer" --new-instance "$work/photo-$((runs + 1 + i)).jpg" > /dev/null 2>&1 &
    pids+=("$!")
done
for ((i = 0; i < 12; i++)); do wait_for_tables "$work/dump-$i.json" 1; done
each=$(pss "${pids[@]}")
printf 'twelve photos open at once: one program %d MB PSS in all (%d engine processes); twelve programs of their own %d MB\n' \
    $((one / 1024)) "$engines" $((each / 1024))
