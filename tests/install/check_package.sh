#!/usr/bin/env bash
# Makes the Debian package from the build into a folder of its own and checks it: the name and
# version, the dependencies on the Qt libraries, utf8proc and the fonts, and that every installed
# program and the menu entry, icon, metadata and starter files are in it under /usr.
#
#   check_package.sh BUILD_DIR WORK_DIR VERSION
# Exits 77 (skipped) when cpack's helpers (file, dpkg-shlibdeps) are not installed.
set -uo pipefail
build=$1 work=$2 version=$3
fail() { echo "FAIL: $*" >&2; exit 1; }
for tool in file dpkg-shlibdeps dpkg-deb; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (file, dpkg-dev)"; exit 77; }
done
rm -rf "$work" && mkdir -p "$work"
(cd "$build" && cpack -G DEB -B "$work") >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack -G DEB failed"; }
deb=$(ls "$work"/melodrion_"$version"_*.deb 2>/dev/null) || fail "no melodrion_${version}_*.deb made"
info=$(dpkg-deb -f "$deb" Package Version Depends)
echo "$info"
grep -qx "Package: melodrion" <<<"$info" || fail "the package is not named melodrion"
grep -qx "Version: $version" <<<"$info" || fail "the package's version is not $version"
for dep in libqt6widgets6 libqt6gui6 libqt6printsupport6 libqt6core6 libutf8proc2 libjpeg62-turbo fonts-dejavu-core fonts-liberation; do
    grep -q "$dep" <<<"$info" || fail "the package does not depend on $dep"
done
contents=$(dpkg-deb -c "$deb" | awk '{print $NF}')
for f in ./usr/bin/melodrion ./usr/bin/melodrion-resort ./usr/bin/melodrion-sysinfo ./usr/bin/melodrion-script ./usr/bin/melodrion-tool \
         ./usr/share/applications/org.melodrion.melodrion.desktop ./usr/share/metainfo/org.melodrion.melodrion.metainfo.xml \
         ./usr/share/icons/hicolor/256x256/apps/org.melodrion.melodrion.png ./usr/share/melodrion/Composers.txt \
         ./usr/share/melodrion/MDHelp400.HLP ./usr/share/man/man1/melodrion.1.gz ./usr/share/man/man1/melodrion-tool.1.gz ./usr/share/doc/melodrion/LICENSE; do
    grep -qx "$f" <<<"$contents" || fail "$f is not in the package"
done
# Every program in the package has its manual page there.
for p in $(grep '^\./usr/bin/.' <<<"$contents"); do
    grep -qx "./usr/share/man/man1/${p##*/}.1.gz" <<<"$contents" || fail "no manual page for ${p##*/} in the package"
done
echo "package ${deb##*/} checked"
