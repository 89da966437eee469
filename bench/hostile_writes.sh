#!/usr/bin/env bash
# Kills the engine's processes at random while a shift of every date of COUNT large photos runs through the
# task manager (DateShiftBench), then checks what a killed write may never do: lose a photo, cut it short,
# change its picture, or leave anything beside it. A second shift, with no kills, must then write every
# photo. Goes with hostile_input.sh; use a Release build:
#
#   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVL_BENCH=ON
#   cmake --build build/bench --target DateShiftBench
#   bench/hostile_writes.sh build/bench [COUNT] [MEBIBYTES] [ROUNDS]
#
# Every loop is bounded: a shift that outlives LIMIT seconds (default 600) is reported as killed.
set -euo pipefail

build="${1:?usage: bench/hostile_writes.sh BUILD_DIR [COUNT] [MEBIBYTES] [ROUNDS]}"
count="${2:-16}"
size="${3:-48}"
rounds="${4:-5}"
limit="${LIMIT:-600}"
bench="$(cd "$build" && pwd)/bench/DateShiftBench"
[ -x "$bench" ] || { echo "no $bench: build the DateShiftBench target first" >&2; exit 1; }
command -v exiftool >/dev/null || { echo "needs exiftool (Debian package libimage-exiftool-perl)" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$bench" make "$work/small" "$count" >/dev/null
mkdir -p "$work/source"
# Large photos: each a small JPEG with its dates, and a trailer that the engine copies whole on every write.
for photo in "$work/small"/*.jpg; do
  { cat "$photo"; head -c "$((size << 20))" /dev/zero; } >"$work/source/$(basename "$photo")"
done

# What every photo must be after a write that may have been killed: whole (its picture and trailer, the
# bytes from the first scan on, unchanged) and read by the engine's own command, with its original date
# shifted by one of the allowed numbers of hours. Prints "BAD name why" for any that is not, and one line
# of counts.
check() {
  python3 - "$work/source" "$work/copy" "$@" <<'EOF'
import os, subprocess, sys
source, copy, allowed = sys.argv[1], sys.argv[2], [int(h) for h in sys.argv[3:]]
def picture(path):
    data = open(path, 'rb').read()
    return data[data.find(b'\xff\xda'):]
dates = {}
out = subprocess.run(['exiftool', '-q', '-q', '-m', '-p', '$FileName\t$DateTimeOriginal', '-d', '%H', copy],
                     capture_output=True, text=True).stdout
for line in out.splitlines():
    name, _, hour = line.partition('\t')
    dates[name] = int(hour) if hour.isdigit() else None
bad, shifted = 0, {}
for name in sorted(os.listdir(source)):
    path = os.path.join(copy, name)
    if not os.path.isfile(path):
        print('BAD', name, 'lost'); bad += 1; continue
    if picture(path) != picture(os.path.join(source, name)):
        print('BAD', name, 'its picture or trailer changed'); bad += 1; continue
    hour = dates.get(name)
    if hour is None or (hour - 14) not in allowed:
        print('BAD', name, 'date hour', hour); bad += 1; continue
    shifted[hour - 14] = shifted.get(hour - 14, 0) + 1
left = [n for n in os.listdir(copy) if n not in os.listdir(source)]
for name in left:
    print('BAD', name, 'left beside the photos')
print('photos whole: %d of %d; shifted by hours: %s; left beside them: %d'
      % (len(os.listdir(source)) - bad, len(os.listdir(source)), dict(sorted(shifted.items())), len(left)))
sys.exit(1 if bad or left else 0)
EOF
}

printf 'round  kills  1st shift  2nd shift  seconds\n'
total_kills=0
failed_writes=0
failures=0
for ((round = 1; round <= rounds; round++)); do
  rm -rf "$work/copy"
  cp -r "$work/source" "$work/copy"
  start=$(date +%s%N)
  "$bench" "$work/copy" >"$work/first.out" 2>&1 &
  shift_pid=$!
  kills=0
  deadline=$((SECONDS + limit))
  # Kill one engine process of the shift (a child of its process, by its id) every 50 to 500 ms.
  while kill -0 "$shift_pid" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do
    sleep "0.$(printf '%03d' $((50 + RANDOM % 450)))"
    mapfile -t engines < <(ps -o pid= --ppid "$shift_pid" 2>/dev/null | tr -d ' ')
    if [ "${#engines[@]}" -gt 0 ]; then
      kill -KILL "${engines[RANDOM % ${#engines[@]}]}" 2>/dev/null && kills=$((kills + 1)) || true
    fi
  done
  if kill -0 "$shift_pid" 2>/dev/null; then
    kill -KILL "$shift_pid"
    echo "    KILLED after $limit s"
  fi
  set +e
  wait "$shift_pid"
  first=$?
  "$bench" "$work/copy" >"$work/second.out" 2>&1
  second=$?
  set -e
  seconds=$(( ($(date +%s%N) - start) / 1000000 ))
  printf '%5d  %5d  %9s  %9s  %7.1f\n' "$round" "$kills" \
    "$([ "$first" -eq 0 ] && echo all || echo "exit $first")" \
    "$([ "$second" -eq 0 ] && echo all || echo "exit $second")" "$(awk -v m="$seconds" 'BEGIN {print m / 1000}')"
  grep -h 'files, .* read' "$work/first.out" | sed 's/^/    first:  /'
  grep -h 'files, .* read' "$work/second.out" | sed 's/^/    second: /'
  # Written by the first shift or not, and by the second: one or two hours later.
  if ! check 1 2 | sed 's/^/    /'; then failures=$((failures + 1)); fi
  [ "$second" -eq 0 ] || failures=$((failures + 1))
  total_kills=$((total_kills + kills))
  failed_writes=$((failed_writes + $(sed -n 's/.* \([0-9]*\) errors$/\1/p' "$work/first.out" | tail -1)))
done
printf '%d rounds, %d photos of %d MiB, %d kills in all, %d edits failed by them, %d rounds with a fault, %d cores\n' \
  "$rounds" "$count" "$size" "$total_kills" "$failed_writes" "$failures" "$(nproc)"
[ "$failures" -eq 0 ]
