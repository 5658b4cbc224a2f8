#!/usr/bin/env bash
# A whole-catalogue Composer find with no match, through melodrion-script with its transcript
# (one caption line per entry examined) sent to /dev/null, timed side by side with
# `rg -c -F -a` for the same text over the same record file.
#
#   scan_bench.sh MAKE_CATALOG MELODRION_SCRIPT LISTS_DIR [ENTRIES] [DESKTOP_BENCH]
#
# ENTRIES defaults to 1000000 (a 455 MB record file). DESKTOP_BENCH, when given, is desktop_scan:
# the same find through the desktop program on the offscreen platform, in the same working
# directory; it reports the scan's own time (from the answer of the input box to the message),
# which is set against the driver's whole run. Each command runs RUNS times (default 5),
# alternating; the best time of each is reported.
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

best_rg="" best_script="" best_desktop="" desktop_seen=""
for ((i = 0; i < runs; ++i)); do
  best_rg=$(min "$best_rg" "$(elapsed rg -c -F -a "$text" Melodrion.dat)")
  best_script=$(min "$best_script" "$(elapsed "$script" --drive-c drive_c scan.txt)")
  if [ -n "$desktop" ]; then
    out=$("$desktop" "$text" 2>/dev/null)
    case "$out" in
      *"message: Composer $text was Not Found") ;;
      *) echo "desktop_scan: $out" >&2; exit 1 ;;
    esac
    desktop_seen=$out
    best_desktop=$(min "$best_desktop" "${out%% s scan*}")
  fi
done

printf 'rg -c -F -a:          %.3f s\n' "$best_rg"
printf 'melodrion-script:     %.3f s\n' "$best_script"
printf 'ratio script / rg:    %.2f (goal: at most 2)\n' "$(echo "$best_script / $best_rg" | bc -l)"
if [ -n "$desktop" ]; then
  printf 'desktop scan:         %.3f s (offscreen; last run: %s)\n' "$best_desktop" "$desktop_seen"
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
