#!/usr/bin/env bash
# A whole-catalogue Composer find with no match, through melodrion-script with its transcript
# (one caption line per entry examined) sent to /dev/null, timed side by side with
# `rg -c -F -a` for the same text over the same record file.
#
#   scan_bench.sh MAKE_CATALOG MELODRION_SCRIPT LISTS_DIR [ENTRIES] [DESKTOP_BENCH]
#
# ENTRIES defaults to 1000000 (a 455 MB record file). DESKTOP_BENCH, when given, is the desktop
# program's scan on the offscreen platform, run the same way in the same working directory.
# Each command runs RUNS times (default 5), alternating; the best time of each is reported.
set -euo pipefail

make_catalog=$1
script=$2
lists=$3
entries=${4:-1000000}
desktop=${5:-}
runs=${RUNS:-5}
text="Hindemith"

work=$(mktemp -d "${TMPDIR:-/tmp}/melodrion-scan.XXXXXX")
trap 'rm -rf "$work"' EXIT
cp "$lists"/*.txt "$work"/
cd "$work"

t0=$(date +%s%N)
"$make_catalog" Melodrion.dat "$entries"
t1=$(date +%s%N)
printf 'catalogue: %d entries, %d bytes, made in %.2f s\n' "$entries" "$(stat -c %s Melodrion.dat)" \
  "$(echo "($t1 - $t0) / 1000000000" | bc -l)"

printf 'type "%s"\nkey F6\n' "$text" > scan.txt

# Warm the page cache and check that both really scan everything and find nothing.
matches=$(rg -c -F -a "$text" Melodrion.dat || true)
[ -z "$matches" ] || { echo "the text occurs in the catalogue: $matches" >&2; exit 1; }
captions=$("$script" --drive-c drive_c scan.txt | grep -c '^caption frmIstoriki "Melodrion 5.0x64 - My Music Collection - Searching Opus No: ')
[ "$captions" -eq "$entries" ] || { echo "expected $entries searching captions, got $captions" >&2; exit 1; }
"$script" --drive-c drive_c scan.txt | tail -n 2 | head -n 1 | grep -q "Composer $text was Not Found" ||
  { echo "the find did not end with its not-found message" >&2; exit 1; }

elapsed() { # command... -> seconds on stdout
  local a b
  a=$(date +%s%N)
  "$@" > /dev/null || true
  b=$(date +%s%N)
  echo "($b - $a) / 1000000000" | bc -l
}
min() { if [ -z "$1" ] || [ "$(echo "$2 < $1" | bc -l)" = 1 ]; then echo "$2"; else echo "$1"; fi; }

best_rg="" best_script="" best_desktop=""
for ((i = 0; i < runs; ++i)); do
  best_rg=$(min "$best_rg" "$(elapsed rg -c -F -a "$text" Melodrion.dat)")
  best_script=$(min "$best_script" "$(elapsed "$script" --drive-c drive_c scan.txt)")
  if [ -n "$desktop" ]; then
    best_desktop=$(min "$best_desktop" "$(elapsed "$desktop" "$text")")
  fi
done

printf 'rg -c -F -a:          %.3f s\n' "$best_rg"
printf 'melodrion-script:     %.3f s\n' "$best_script"
printf 'ratio script / rg:    %.2f (goal: at most 2)\n' "$(echo "$best_script / $best_rg" | bc -l)"
if [ -n "$desktop" ]; then
  printf 'desktop (offscreen):  %.3f s\n' "$best_desktop"
  printf 'ratio desktop/script: %.2f (goal: at most 1.2)\n' "$(echo "$best_desktop / $best_script" | bc -l)"
fi

rss() { # max resident set in KiB of one run
  if [ -x /usr/bin/time ]; then
    /usr/bin/time -v "$@" 2>&1 > /dev/null | awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); print $2 }'
  else
    echo "?"
  fi
}
printf 'max RSS, %d entries:  %s KiB\n' "$entries" "$(rss "$script" --drive-c drive_c scan.txt)"
"$make_catalog" Melodrion.dat 1000
printf 'max RSS, 1000 entries: %s KiB\n' "$(rss "$script" --drive-c drive_c scan.txt)"
