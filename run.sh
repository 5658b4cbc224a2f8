#!/usr/bin/env bash
# Installs what Melodrion needs from Debian's packages, builds it, prepares a demo working
# directory and starts the desktop program there.
#
#   ./run.sh
#
# test.sh reads this file for its install and build steps; nothing below the last function
# runs when it is read that way.
set -euo pipefail

MELODRION_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
MELODRION_BUILD=$MELODRION_ROOT/build

# What building and running the program needs.
BUILD_PACKAGES=(
    build-essential cmake
    qt6-base-dev libgl-dev
    libgtest-dev googletest
    libcli11-dev nlohmann-json3-dev libutf8proc-dev libjpeg62-turbo-dev
    fonts-liberation fonts-dejavu-core
)
# What the tests need besides: a display server for the screenshot checks, PDF tools, a print
# server with a virtual PDF printer, the validators of the menu entry and the AppStream data,
# `file`, which cpack needs to find the Debian package's dependencies, and a session bus, the
# accessibility bus and its Python bindings, through which a test reads the windows' accessible
# names as a screen reader does; chromium, driven over its DevTools protocol from Python, and npm,
# which brings the accessibility checker axe-core, for the test of the exported web site.
TEST_PACKAGES=(
    xvfb xauth poppler-utils desktop-file-utils appstream file
    cups cups-client cups-bsd printer-driver-cups-pdf
    dbus-daemon at-spi2-core python3-pyatspi
    chromium python3-websocket
    strace
)
# npm from Debian, unless an npm is there already: a Node.js installed from elsewhere brings its
# own, and Debian's npm package conflicts with it.
command -v npm > /dev/null 2>&1 || TEST_PACKAGES+=(nodejs npm)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    elif command -v sudo >/dev/null 2>&1; then
        sudo "$@"
    else
        echo "run.sh: '$*' needs root, and sudo is not installed" >&2
        return 1
    fi
}

# Installs the packages that are not installed yet; with all of them present, touches nothing.
install_packages() {
    local missing=() pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing from Debian's packages: ${missing[*]}"
    as_root env DEBIAN_FRONTEND=noninteractive apt-get update -q
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

build_melodrion() {
    local jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
    cmake -S "$MELODRION_ROOT" -B "$MELODRION_BUILD" -DCMAKE_BUILD_TYPE=Release -DMELODRION_WITH_QT=ON \
        -DMELODRION_WERROR="${MELODRION_WERROR:-OFF}"
    cmake --build "$MELODRION_BUILD" -j "$jobs"
}

# The drive root that "C:\..." paths map to, as the program computes it (a relative
# XDG_DATA_HOME does not count).
drive_root() {
    local data=${XDG_DATA_HOME:-}
    [ "${data:0:1}" = / ] || data=$HOME/.local/share
    echo "$data/melodrion/drive_c"
}

# Makes ./demo from the build's data output the first time; later runs keep what the user did there.
prepare_demo() {
    local out=$MELODRION_BUILD/data-out demo=$MELODRION_ROOT/demo
    if [ ! -d "$demo" ]; then
        mkdir -p "$demo"
        cp "$out"/*.txt "$out"/Melodrion.dat "$out"/*.jpg "$demo"/
        echo "Prepared the demo working directory $demo"
    fi
    # The re-sort jobs and the back-up marker came later than the first demos; put in when missing.
    local job
    for job in ndxcomp.bat ndxid.bat Backup.txt; do
        [ -e "$demo/$job" ] || cp "$out/$job" "$demo/"
    done
    # The help file came later than the first demos; it is put in when missing.
    [ -e "$demo/MDHelp400.HLP" ] || cp "$out/MDHelp400.HLP" "$demo/"
    # The sample covers go where the program looks for them; a cover the user put there stays.
    local covers picture
    covers="$(drive_root)/Program Files/Melodrion400/Covers"
    mkdir -p "$covers"
    for picture in "$out"/Covers/*.jpg; do
        [ -e "$picture" ] || continue
        [ -e "$covers/${picture##*/}" ] || cp "$picture" "$covers/"
    done
}

main() {
    install_packages "${BUILD_PACKAGES[@]}"
    build_melodrion
    prepare_demo
    if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}${QT_QPA_PLATFORM:-}" ]; then
        echo "run.sh: no display to open the window on (DISPLAY is not set)" >&2
        exit 1
    fi
    exec "$MELODRION_BUILD/app/melodrion" "$MELODRION_ROOT/demo"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    main "$@"
fi
