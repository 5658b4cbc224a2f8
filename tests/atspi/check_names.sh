#!/usr/bin/env bash
# The accessible names as a screen reader gets them: the desktop program on a virtual display, on
# an accessibility bus of its own, walked through AT-SPI by names.py.
#
#   check_names.sh BUILD_DIR WORK_DIR        (exit 77: skipped, with the reason)
set -uo pipefail
build=$1 work=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

skip() { echo "SKIP: $*"; exit 77; }
for tool in Xvfb dbus-run-session /usr/libexec/at-spi-bus-launcher /usr/bin/python3; do
    command -v "$tool" >/dev/null 2>&1 || [ -x "$tool" ] || skip "$tool is missing (xvfb, dbus, at-spi2-core, python3)"
done
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || skip "the Python AT-SPI bindings are missing (python3-pyatspi)"

rm -rf "$work" && mkdir -p "$work/catalogue" "$work/home" "$work/runtime" || exit 1
chmod 700 "$work/runtime"
cp "$build"/data-out/*.txt "$build"/data-out/*.jpg "$build"/data-out/Melodrion.dat "$work/catalogue/" || exit 1

# The display, the session bus and the accessibility bus are this script's own, ended with it.
pids=()
cleanup() {
    local p
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
    for p in "${pids[@]}"; do wait "$p" 2>/dev/null; done
}
trap cleanup EXIT

display=:$((90 + RANDOM % 400))
Xvfb "$display" -screen 0 1366x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY=$display
for _ in $(seq 50); do
    [ -e "/tmp/.X11-unix/X${display#:}" ] && break
    sleep 0.1
done
[ -e "/tmp/.X11-unix/X${display#:}" ] || skip "Xvfb did not start: $(cat "$work/xvfb.log")"

bus=$(dbus-daemon --session --fork --print-address=1 --print-pid=1 2>"$work/dbus.log") || skip "no session bus: $(cat "$work/dbus.log")"
export DBUS_SESSION_BUS_ADDRESS=${bus%%$'\n'*}
pids+=("${bus##*$'\n'}")
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/atspi.log" 2>&1 &
pids+=($!)
sleep 0.5

HOME=$work/home XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share \
    QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 \
    "$build/app/melodrion" "$work/catalogue" >"$work/melodrion.log" 2>&1 &
pids+=($!)

/usr/bin/python3 "$here/names.py"
status=$?
[ $status -eq 2 ] && cat "$work/melodrion.log" "$work/atspi.log" >&2
exit $status
