#!/usr/bin/env bash
# Runs the command on hostile inputs that it makes itself, each with a time and memory report, and says
# what the command did. Use a Release build:
#
#   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release
#   cmake --build build/bench --target velloran-photos
#   bench/hostile_input.sh build/bench
#
# Each run is bounded (LIMIT seconds, default 600); a run that reaches it is reported as killed. Writes
# killed at random, on large photos, are bench/hostile_writes.sh.
set -euo pipefail

build="${1:?usage: bench/hostile_input.sh BUILD_DIR}"
root="$(cd "$(dirname "$0")/.." && pwd)"
command="$(cd "$build" && pwd)/host/velloran-photos"
limit="${LIMIT:-600}"
[ -x "$command" ] || { echo "no command at $command" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (Debian package time, in scripts/setup)" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
inputs="$work/inputs"
mkdir -p "$inputs" "$work/config" "$work/data" "$work/out"
sample="$root/VelloranForPhotos/resources/Sample.jpg"
# The movie bomb starts as a movie of one small 16-bit RGBA PNG frame, which the script makes larger.
ffmpeg -nostdin -v error -y -f lavfi -i color=c=red:s=16x16:d=0.1 -frames:v 1 -c:v png -pix_fmt rgba64be \
  "$inputs/small-png.mov"
python3 "$root/bench/hostile_inputs.py" "$inputs" "$sample"

# Tags the engine writes: long values (as extended XMP), hostile text in a value and in a file name, and
# dates it cannot or should not shift.
for name in value-100k-nospace value-1m-nospace value-10m-words; do
  cp "$sample" "$inputs/$name.jpg"
  exiftool -q -overwrite_original "-XMP-dc:Description<=$inputs/$name.txt" "$inputs/$name.jpg"
done
escape=$'\e]0;owned\a\e[2J\e[31mred\nMake: Forged\n== Forged section'
cp "$sample" "$inputs/escapes.jpg"
exiftool -q -overwrite_original "-IFD0:Artist=$escape" "$inputs/escapes.jpg"
named="$inputs/name"$'\e[2J\n== Forged'".jpg"
cp "$sample" "$named"
cp "$sample" "$inputs/dates.jpg"
exiftool -q -overwrite_original -n "-ExifIFD:DateTimeOriginal=1500:06:15 12:00:00" \
  "-ExifIFD:CreateDate=0000:00:00 00:00:00" "-IFD0:ModifyDate=2020:02:30 25:61:61" "$inputs/dates.jpg"
long="$inputs/$(printf 'a%.0s' $(seq 1 251)).jpg"
cp "$sample" "$long"
ln -s "$work/victim" "$work/out/link.png"
echo "the link's target" >"$work/victim"
mkfifo "$work/out/fifo.png"

printf '%-24s %8s %8s %5s\n' case seconds "max MB" exit
# One run: its figures on a line, then what it did, told by the lines the caller prints.
run() {
  local name="$1"
  shift
  local report="$work/$name.time"
  set +e
  VL_RESOURCES_DIR="$root/VelloranForPhotos/resources" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
    /usr/bin/time -v -o "$report" timeout "$limit" "$command" "$@" >"$work/$name.out" 2>"$work/$name.err"
  local status=$?
  set -e
  local seconds memory
  seconds="$(awk -F': ' '/Elapsed \(wall clock\)/ {n = split($2, t, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + t[i]; print s}' "$report")"
  memory="$(awk -F': ' '/Maximum resident set size/ {printf "%.0f", $2 / 1024}' "$report")"
  printf '%-24s %8.2f %8s %5s\n' "$name" "$seconds" "$memory" "$status"
  [ "$status" -ne 124 ] || echo "    KILLED after $limit s"
}
out() { cat "$work/$1.out"; }
err() { tr '\n' ' ' <"$work/$1.err"; }
rows() { grep -c ':' "$work/$1.out" || true; }
longest() { awk '{ if (length($0) > n) n = length($0) } END { print n + 0 }' "$work/$1.out"; }
escapes() { cat "$work/$1.out" "$work/$1.err" | grep -c $'\e' || true; }

for name in value-100k-nospace value-1m-nospace value-10m-words; do
  run "$name" "$inputs/$name.jpg" --snapshot "$work/out/$name.png"
  echo "    $(rows "$name") rows; the value printed whole (longest line $(longest "$name") bytes); window drawn: $([ -s "$work/out/$name.png" ] && echo yes || echo no)"
done
for name in large-21mb.tif bomb-134b.tif bomb-png.png bomb-png-whole.png bomb-progressive.jpg bomb-movie.mov \
  huge-1gib.jpg webp-tail-1gib.webp; do
  run "${name%.*}" "$inputs/$name" --snapshot "$work/out/${name%.*}.png"
  echo "    $(rows "${name%.*}") rows; window drawn: $([ -s "$work/out/${name%.*}.png" ] && echo yes || echo no) $(err "${name%.*}")"
done

run escapes-in-value "$inputs/escapes.jpg"
echo "    raw ESC bytes printed: $(escapes escapes-in-value); forged rows: $(grep -c '^Make: Forged' "$work/escapes-in-value.out" || true)"
echo "    as printed: $(grep '^Artist:' "$work/escapes-in-value.out" | head -1)"
run escapes-in-name "$named" --export csv --to "$work/out"
echo "    raw ESC bytes printed: $(escapes escapes-in-name); as printed: $(grep '^exported:' "$work/escapes-in-name.out" | head -1)"

run snapshot-through-link "$sample" --snapshot "$work/out/link.png"
echo "    $(err snapshot-through-link); the link's target still reads: $(cat "$work/victim")"
run snapshot-onto-fifo "$sample" --snapshot "$work/out/fifo.png"
echo "    $(err snapshot-onto-fifo); still a FIFO: $([ -p "$work/out/fifo.png" ] && echo yes || echo no)"

run date-before-1582 "$inputs/dates.jpg" --copy value --select EXIF:DateTimeOriginal
echo "    shown: $(grep '^Date/Time Original:' "$work/date-before-1582.out" | head -1); copied: $(tail -1 "$work/date-before-1582.out")"
run date-unparseable "$inputs/dates.jpg" --copy value --select EXIF:CreateDate
echo "    shown: $(grep '^Create Date:' "$work/date-unparseable.out" | head -1); copied: $(tail -1 "$work/date-unparseable.out")"

run export-255-byte-name "$long" --export json --to "$work/out"
echo "    $(grep '^exported:' "$work/export-255-byte-name.out" | sed "s|$work/out/||") $(err export-255-byte-name)"
run export-to-empty "$sample" --export json --to ""
echo "    $(err export-to-empty)"
