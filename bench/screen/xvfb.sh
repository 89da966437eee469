# Sourced by the screen benchmarks: start_xvfb starts an X server of the benchmark's own on the first
# free display, which it names itself (-displayfd), exports DISPLAY and the settings the screen tests
# run with, and ends it, by its pid, when the script exits.
start_xvfb() {
    command -v Xvfb > /dev/null || { echo "the benchmark needs Xvfb (Debian's xvfb)" >&2; exit 2; }
    local fifo
    xvfb_work="$(mktemp -d)"
    fifo="$xvfb_work/display"
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 2560x1600x24 -nolisten tcp 3> "$fifo" > "$xvfb_work/log" 2>&1 &
    xvfb_pid=$!
    trap 'kill "$xvfb_pid" 2> /dev/null; wait "$xvfb_pid" 2> /dev/null; rm -rf "$xvfb_work"' EXIT
    local number=""
    read -r -t 30 number < "$fifo" || true
    [ -n "$number" ] || { echo "Xvfb did not start: $(cat "$xvfb_work/log")" >&2; exit 2; }
    export DISPLAY=":$number" GDK_BACKEND=x11 GDK_SCALE=2 NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory GTK_USE_PORTAL=0
    unset WAYLAND_DISPLAY
    export XDG_CONFIG_HOME="$xvfb_work/config" XDG_DATA_HOME="$xvfb_work/data"
}
