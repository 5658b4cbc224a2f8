#!/usr/bin/env bash
# The package on a new Debian 12, as a newcomer gets it: builds the .deb with the project's own
# build steps, removes everything the build installed, installs the .deb with apt-get (which
# must bring the libraries it needs), then runs the menu entry's command in an empty home folder
# under a virtual display and checks that the record window of an empty catalogue in the default
# folder opens, that the installed help explains where the files live, and that the about box's
# System Info button opens the system-information window registered at the first start.
#
#   ../shared/tools/fresh-machine 'bash tests/install/fresh_debian.sh'     (as root, in a new machine)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
step() { echo "=== $*"; }

# shellcheck source=../../run.sh
. ./run.sh
step "building the package"
export DEBIAN_FRONTEND=noninteractive
apt-get update -q >/dev/null
before=$(dpkg-query -W -f='${Package}\n' | sort)
install_packages "${BUILD_PACKAGES[@]}" file >/dev/null   # cpack finds the dependencies with file
JOBS=${JOBS:-6} build_melodrion >/dev/null
(cd build && cpack -G DEB >/dev/null)
deb=$(ls "$PWD"/build/melodrion_*.deb)
cp "$deb" /tmp/

step "removing what the build installed"
after=$(dpkg-query -W -f='${Package}\n' | sort)
added=$(comm -13 <(echo "$before") <(echo "$after"))
# shellcheck disable=SC2086
apt-get purge -y -q $added >/dev/null 2>&1 || true
apt-get autoremove --purge -y -q >/dev/null
dpkg-query -W 'libqt6*' 2>/dev/null | grep . && echo "(Qt libraries still installed)" || echo "no Qt library left"

step "apt-get install ./${deb##*/}"
apt-get install -y -q --no-install-recommends "/tmp/${deb##*/}" >/tmp/apt.log 2>&1 || { cat /tmp/apt.log; exit 1; }
echo "apt-get set up $(grep -c '^Setting up' /tmp/apt.log) packages, among them:"
grep -o '^Setting up \(libqt6[a-z0-9]*\|fonts-[a-z-]*\|melodrion\)[^ ]*' /tmp/apt.log || true
dpkg-query -W melodrion

step "a virtual display and the tools to look at it"
apt-get install -y -q --no-install-recommends xvfb xauth x11-utils xdotool >/dev/null

home=/tmp/newcomer
mkdir -p "$home"
cd "$home"
export HOME=$home
unset XDG_DATA_HOME
Xvfb :95 -screen 0 1600x1200x24 >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=:95
sleep 2
entry=/usr/share/applications/org.melodrion.melodrion.desktop
command=$(sed -n 's/^Exec=//p' "$entry")
step "the menu entry's command: $command (in $home)"
$command >/tmp/melodrion.log 2>&1 &
program=$!
sleep 5
xwininfo -root -tree >/tmp/windows.txt
grep -o '"Melodrion[^"]*"' /tmp/windows.txt | sort -u
grep -q '"Melodrion 5.0x64 - My Music Collection - Opus No:  1  of  1"' /tmp/windows.txt ||
    { cat /tmp/melodrion.log; echo "FAIL: no record window of an empty catalogue"; exit 1; }
folder="$home/.local/share/melodrion/drive_c/Program Files/Melodrion400"
ls -l "$folder"
[ -f "$folder/Melodrion.dat" ] && [ ! -s "$folder/Melodrion.dat" ] || { echo "FAIL: no empty record file"; exit 1; }
echo "in the home folder: $(ls -A "$home")"

step "the help file explains where files live"
grep -c 'drive_c' /usr/share/melodrion/MDHelp400.HLP
grep -o '<h2><a name="[a-z]*"></a>[^<]*' /usr/share/melodrion/MDHelp400.HLP | sed 's/.*<\/a>//'

step "System Info: Help, About ..., System Info... opens the registered tool's window"
cat "$home/.local/share/melodrion/registry.txt"
record=$(xdotool search --name 'Opus No:' | tail -1 || true)
xdotool windowfocus --sync "$record"
sleep 0.5
xdotool key --window "$record" alt+h       # the Help menu
sleep 0.7
xdotool key Up Return                      # its last item, About ...
sleep 1.5
about=$(xdotool search --name '^About \.\.\.$' | tail -1 || true)
[ -n "$about" ] || { echo "FAIL: the about box did not open"; exit 1; }
xdotool windowfocus --sync "$about"
sleep 0.3
xdotool key --window "$about" alt+s        # &System Info...
sleep 3
xwininfo -root -tree >/tmp/windows.txt
grep -o '"Melodrion[^"]*"\|"About[^"]*"' /tmp/windows.txt | sort -u
grep -q '"Melodrion - System Information"' /tmp/windows.txt || { cat /tmp/melodrion.log; echo "FAIL: no system-information window"; exit 1; }
sysinfo=$(xdotool getwindowpid "$(xdotool search --name 'Melodrion - System Information' | tail -1)")
echo "system-information window open (process $sysinfo)"

kill "$sysinfo" "$program" 2>/dev/null || true
wait "$sysinfo" "$program" 2>/dev/null || true
kill "$xvfb" 2>/dev/null || true
wait "$xvfb" 2>/dev/null || true
echo "FRESH DEBIAN 12: package installed, empty catalogue opened in the default folder, System Info window opened"
