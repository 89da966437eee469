#!/usr/bin/env bash
# scripts/run as a person runs it on a fresh machine, over stand-ins for the setup and CMake that print as
# much as the real ones: the first run shows one line and then the program's own output, a run with
# nothing to rebuild shows none, a long rebuild one line, and a build that fails shows its log and ends
# with its status.
#   run_command.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source="$(realpath "$1")"
work="$(realpath "$2")/test-tmp/scripts run"
rm -rf "$work"
mkdir -p "$work/root/scripts" "$work/bin"
cp "$source/scripts/run" "$work/root/scripts/run"

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# The setup and the build print a wall of text; a build makes a program that says how it was run.
cat > "$work/root/scripts/setup" <<'STUB'
echo "Reading package lists..."
STUB
cat > "$work/bin/cmake" <<'STUB'
#!/usr/bin/env bash
if [ "$1" = "--build" ]; then
    for i in $(seq 1 300); do echo "[$i/300] Building CXX object unity_$i.cxx.o"; done
    echo "KeyedArchiver.cpp:17:15: warning: writing into a region of size 0 [-Wstringop-overflow=]" >&2
    [ -z "${STUB_BUILD_STATUS:-}" ] || exit "$STUB_BUILD_STATUS"
    # A long rebuild: it ends once the run has said that it builds, or after ten seconds.
    if [ -n "${STUB_LONG_BUILD:-}" ]; then
        for _ in $(seq 1 100); do
            grep -q "Building" "$STUB_LONG_BUILD" && break
            sleep 0.1
        done
    fi
    mkdir -p "$2/host"
    printf '#!/bin/sh\necho "ran with: $*"\n' > "$2/host/velloran-photos"
    chmod +x "$2/host/velloran-photos"
else
    echo "-- The CXX compiler identification is GNU 12.2.0"
fi
STUB
chmod +x "$work/bin/cmake"

run() {  # prints the status; the output and errors go to files
    local status=0
    env PATH="$work/bin:$PATH" "$@" bash "$work/root/scripts/run" photo.jpg --print \
        > "$work/out" 2> "$work/err" || status=$?
    echo "$status"
}

status=$(run)
[ "$status" -eq 0 ] || fail "the first run exited with $status"
[ "$(cat "$work/out")" = "ran with: photo.jpg --print" ] || fail "the first run printed: $(cat "$work/out")"
[ "$(wc -l < "$work/err")" -eq 1 ] || fail "the first run showed more than one line:"$'\n'"$(head -20 "$work/err")"
grep -q "building velloran-photos" "$work/err" || fail "the first run did not say it builds: $(cat "$work/err")"
grep -q "warning:" "$work/root/build/release/build.log" || fail "the build log was not kept"

status=$(run)
[ "$status" -eq 0 ] || fail "a second run exited with $status"
[ ! -s "$work/err" ] || fail "a run with nothing to build showed: $(cat "$work/err")"

status=$(run STUB_LONG_BUILD="$work/err")
[ "$status" -eq 0 ] || fail "a long rebuild exited with $status"
[ "$(cat "$work/err")" = "Building velloran-photos in build/release..." ] ||
    fail "a long rebuild showed: $(head -20 "$work/err")"

status=$(run STUB_BUILD_STATUS=7)
[ "$status" -eq 7 ] || fail "a failed build exited with $status, not the build's 7"
grep -q "\[300/300\]" "$work/err" || fail "a failed build did not show its log"
grep -q "warning: writing into a region" "$work/err" || fail "a failed build did not show its errors"
[ ! -s "$work/out" ] || fail "a failed build ran the program: $(cat "$work/out")"

if ((failures)); then
    echo "$failures failure(s)" >&2
    exit 1
fi
echo "scripts/run: quiet build, log on failure"
