#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR as a package would (prefix /usr) and checks what
# landed: the programs, a manual page for each, the menu entry and the AppStream metadata (both
# validated), the icon the entry names, the documentation and licence, the starter files. Then
# the installed program makes its first start in an empty home folder on the offscreen platform.
#
#   check_install.sh BUILD_DIR WORK_DIR
# Exits 77 (skipped) when the validators are not installed.
set -uo pipefail
build=$1 work=$2
id=org.melodrion.melodrion
fail() { echo "FAIL: $*" >&2; exit 1; }

for tool in desktop-file-validate appstreamcli; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (desktop-file-utils, appstream)"; exit 77; }
done

rm -rf "$work" && mkdir -p "$work" || fail "cannot make $work"
root=$work/root
DESTDIR=$root cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "cmake --install failed"; }
usr=$root/usr

# The programs, each with its manual page and a working --version.
programs=()
for p in "$usr"/bin/*; do programs+=("${p##*/}"); done
for p in melodrion melodrion-script melodrion-resort melodrion-sysinfo; do
    [ -x "$usr/bin/$p" ] || fail "$p is not installed in /usr/bin"
done
for p in "${programs[@]}"; do
    gzip -t "$usr/share/man/man1/$p.1.gz" 2>/dev/null || fail "no manual page for $p"
    out=$(env -u DISPLAY QT_QPA_PLATFORM=offscreen HOME="$work" "$usr/bin/$p" --version) || fail "$p --version failed"
    [[ $out == "$p (Melodrion) "* ]] || fail "$p --version printed '$out'"
done

# The menu entry, its icon and the metadata.
desktop=$usr/share/applications/$id.desktop
metainfo=$usr/share/metainfo/$id.metainfo.xml
[ -f "$desktop" ] || fail "no desktop entry $id.desktop"
[ -f "$metainfo" ] || fail "no metainfo $id.metainfo.xml"
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects the desktop entry"
# Pedantic, and not a single remark: a placeholder address or a stray capital is a remark too.
remarks=$(appstreamcli validate --no-net --pedantic --no-color "$metainfo" 2>&1) || fail "appstreamcli rejects the metainfo: $remarks"
grep -q '^[EWIP]: ' <<<"$remarks" && fail "appstreamcli remarks on the metainfo: $remarks"
exec_cmd=$(sed -n 's/^Exec=//p' "$desktop")
[ "$exec_cmd" = melodrion ] || fail "the entry starts '$exec_cmd', not melodrion without a folder"
[ "$(sed -n 's/^Icon=//p' "$desktop")" = $id ] || fail "the entry's icon is not $id"
for size in 16 32 48 64 128 256; do
    f=$usr/share/icons/hicolor/${size}x${size}/apps/$id.png
    [ -s "$f" ] || fail "no ${size}x${size} icon"
done
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" || fail "the metainfo does not launch the entry"

# Documentation and licence.
for f in LICENSE README.md scripting.md; do
    [ -s "$usr/share/doc/melodrion/$f" ] || fail "no $f in /usr/share/doc/melodrion"
done
grep -q "GNU GENERAL PUBLIC LICENSE" "$usr/share/doc/melodrion/LICENSE" || fail "LICENSE is not the GPL"

# The starter files, and no sample catalogue among them.
data=$usr/share/melodrion
for f in Composers.txt Conductors.txt Title.txt Orchestras.txt AKSoloists.txt LZSoloists.txt Vocal.txt Labels.txt \
         MDHelp400.HLP ndxcomp.bat ndxid.bat Backup.txt Cd.jpg splash.jpg picture1.jpg; do
    [ -s "$data/$f" ] || fail "the starter file $f is not installed"
done
[ ! -e "$data/Melodrion.dat" ] || fail "a record file is installed: a new catalogue must start empty"
ls "$data"/Covers/*.jpg >/dev/null 2>&1 || fail "no sample covers"

# The first start of the installed program from an empty home folder: the default catalogue
# folder gets every starter file and an empty record file, the registry names the installed
# system-information window. The program runs on until it is ended.
home=$work/home
mkdir -p "$home"
(cd "$home" && exec env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_DATA_HOME HOME="$home" QT_QPA_PLATFORM=offscreen \
    "$usr/bin/melodrion" >"$work/run.log" 2>&1) &
pid=$!
folder="$home/.local/share/melodrion/drive_c/Program Files/Melodrion400"
for _ in $(seq 200); do
    [ -e "$folder/Melodrion.dat" ] && break
    kill -0 $pid 2>/dev/null || break
    sleep 0.1
done
sleep 0.5
running=0
kill -0 $pid 2>/dev/null && running=1
kill $pid 2>/dev/null
wait $pid 2>/dev/null
[ $running = 1 ] || { cat "$work/run.log"; fail "the installed program ended at its first start"; }
[ -f "$folder/Melodrion.dat" ] && [ ! -s "$folder/Melodrion.dat" ] || fail "no empty record file in the default folder"
for f in "$data"/*; do
    [ -f "$f" ] || continue
    cmp -s "$f" "$folder/${f##*/}" || fail "${f##*/} was not copied into the new catalogue"
done
[ -z "$(ls -A "$home" | grep -v '^\.local$')" ] || fail "the first start wrote into the home folder: $(ls -A "$home")"
grep -qx "PATH=$usr/bin/melodrion-sysinfo" "$home/.local/share/melodrion/registry.txt" ||
    fail "the registry does not name the installed melodrion-sysinfo"
echo "installed and first-started from $root"
