#!/usr/bin/env bash
# What each run of the command loads: a print of the table, with no display, draws nothing and loads
# none of the drawing, text, picture, raw or X libraries (the dynamic linker's own account of every library it
# maps, LD_DEBUG=files); a --snapshot of the same photo, which draws, loads the drawing libraries at
# their first use and writes its picture.
#   print_loads_no_drawing.sh COMMAND SOURCE_DIR WORK_DIR
set -euo pipefail
command="$1"
source="$2"
work="$3"
if [ "$(uname -m)" != x86_64 ]; then
    echo "SKIP: the libraries load at first use only on x86-64"
    exit 77
fi
rm -rf "$work"
mkdir -p "$work"
photo="$source/VelloranForPhotos/resources/Sample.jpg"
run() { env -u DISPLAY -u WAYLAND_DISPLAY XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
        LD_DEBUG=files LD_DEBUG_OUTPUT="$work/$1" "${@:2}" > "$work/$1.out" 2> "$work/$1.err"; }
loaded() { cat "$work/$1".* | grep -oE 'file=[^ ]+' | sed 's/^file=//' | sort -u; }
drawing='^lib(cairo|pango|pangocairo|pangoft2|harfbuzz|fontconfig|freetype|tiff|raw_r|heif|de265|x265|aom|dav1d|webp|webpdemux|sharpyuv|gif|jxl|jxl_threads|openjp2|lcms2|X11|xcb|gtk-3|gdk-3|gomp)[-.]'

failures=0
run print "$command" "$photo" --print || { echo "FAIL: the print failed: $(cat "$work/print.err")" >&2; exit 1; }
grep -q '^Camera Model Name: ' "$work/print.out" || { echo "FAIL: the print printed no table" >&2; failures=1; }
if loaded print | grep -E "$drawing"; then
    echo "FAIL: the print loaded the libraries above" >&2
    failures=1
fi

run snapshot "$command" "$photo" --snapshot "$work/window.png" ||
    { echo "FAIL: the snapshot failed: $(cat "$work/snapshot.err")" >&2; exit 1; }
[ -s "$work/window.png" ] || { echo "FAIL: the snapshot wrote no picture" >&2; failures=1; }
for library in libcairo libpango-1.0 libharfbuzz; do
    loaded snapshot | grep -q "^$library\." || { echo "FAIL: the snapshot drew without $library" >&2; failures=1; }
done
exit "$failures"
