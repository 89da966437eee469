#!/usr/bin/env bash
# Times the viewer's cold start on one photo (its print of the table, --print) against one plain engine
# run on the same file, and prints each median and the median of the pair-by-pair ratios, of the wall time
# and of the processor time (user + system, of the command and every process it waited for: the viewer's
# engine, or the engine's own). A third command shows the least a client of the engine's server can take:
# the server alone, its requests read from a file, answering the viewer's two (the start check and the
# read) with no client at all. For the two-processor figure, run it under `taskset -c 0,1`.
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
# The viewer's own requests: see ExifToolEngine::launch and readRequest.
frame() { printf '%d\n%s' "$(printf '%s' "$1" | wc -c)" "$1"; }
{ frame '{"op":"hello"}'; frame '{"op":"read","binary":1,"composite":0,"unknown":0,"files":["'"$file"'"]}'; } > "$requests"
serverAlone=(sh -c 'exec perl "$1" < "$2"' server "$server" "$requests")

usage="$(mktemp)"
trap 'rm -f "$requests" "$usage"' EXIT
# Microseconds of one whole run, its output thrown away; its processor time (user + system, of it and of
# every process it waited for, in microseconds) goes to $usage.
# Python without its site packages, which a version manager's shim may make slow to start.
python=/usr/bin/python3
[ -x "$python" ] || python=python3
elapsed() {
    "$python" -I -S -c '
import os, subprocess, sys, time
start = time.monotonic_ns()
child = subprocess.Popen(sys.argv[2:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
_, _, use = os.wait4(child.pid, 0)
wall = (time.monotonic_ns() - start) // 1000
open(sys.argv[1], "w").write("%d\n" % round((use.ru_utime + use.ru_stime) * 1e6))
print(wall)' "$usage" "$@"
}
used() { cat "$usage"; }
median() { sort -n | awk '{a[NR]=$1} END {m = NR % 2 ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2; print m}'; }
ms() { printf '%s\n' "$@" | median | awk '{printf "%.1f", $1/1000}'; }
ratio() { awk -v x="$1" -v y="$2" 'BEGIN {printf "%.4f", x / y}'; }

elapsed "$viewer" "$file" --print > /dev/null; elapsed exiftool -j -G1 -a "$file" > /dev/null; elapsed "${serverAlone[@]}" > /dev/null  # warm the caches
a=(); b=(); c=(); ra=(); rc=(); ua=(); ub=(); uc=(); rua=(); ruc=()
for ((i = 0; i < runs; i++)); do
    x=$(elapsed "$viewer" "$file" --print); ux=$(used)
    y=$(elapsed exiftool -j -G1 -a "$file"); uy=$(used)
    z=$(elapsed "${serverAlone[@]}"); uz=$(used)
    a+=("$x"); b+=("$y"); c+=("$z"); ra+=("$(ratio "$x" "$y")"); rc+=("$(ratio "$z" "$y")")
    ua+=("$ux"); ub+=("$uy"); uc+=("$uz"); rua+=("$(ratio "$ux" "$uy")"); ruc+=("$(ratio "$uz" "$uy")")
done
printf 'viewer      %s --print: wall median %s ms, ratio %.3f; CPU median %s ms, ratio %.3f\n' "$(basename "$viewer")" \
    "$(ms "${a[@]}")" "$(printf '%s\n' "${ra[@]}" | median)" "$(ms "${ua[@]}")" "$(printf '%s\n' "${rua[@]}" | median)"
printf 'server      engine-server.pl, no client: wall median %s ms, ratio %.3f; CPU median %s ms, ratio %.3f\n' \
    "$(ms "${c[@]}")" "$(printf '%s\n' "${rc[@]}" | median)" "$(ms "${uc[@]}")" "$(printf '%s\n' "${ruc[@]}" | median)"
printf 'engine      exiftool -j -G1 -a: wall median %s ms; CPU median %s ms\n' "$(ms "${b[@]}")" "$(ms "${ub[@]}")"
printf 'on %s processors, load %s\n' "$(nproc)" "$(cut -d' ' -f1-3 /proc/loadavg)"
printf 'ratios are medians of %d runs taken in turn, each against the plain run beside it\n' "$runs"
