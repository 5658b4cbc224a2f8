#!/usr/bin/env bash
# melodrion-tool's export and import of a large catalogue, timed side by side with references
# that move the same bytes: for export, `rg -c -F -a` reading the record file plus `cp` writing a
# file of the export's size; for import, `rg -c -F -a` reading the export plus `cp` writing a file
# of the record file's size. Then the peak memory of export, check and info at a tenth of the
# catalogue and at all of it, which should not grow with the catalogue.
#
#   exchange_bench.sh MAKE_CATALOG MELODRION_TOOL [ENTRIES]
#
# ENTRIES defaults to 1000000 (a 455 MB record file). Each command runs RUNS times (default 5),
# alternating with its reference; the best time of each is reported. An export with -o and an
# import flush their file to the disk before they rename it, which cp does not do: cp followed by
# a sync of its file is timed too. An export to standard output, redirected to a file, does not.
set -euo pipefail

make_catalog=$1
tool=$2
entries=${3:-1000000}
runs=${RUNS:-5}
text="Hindemith"

work=$(mktemp -d "${TMPDIR:-/tmp}/melodrion-exchange.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

"$make_catalog" Melodrion.dat "$entries"
"$make_catalog" small.dat $((entries / 10))
printf 'catalogue: %d entries, %d bytes\n' "$entries" "$(stat -c %s Melodrion.dat)"

calc() { awk "BEGIN { printf \"%.6f\", $1 }"; } # arithmetic without bc
elapsed() { # command... -> seconds on stdout; a command that fails ends the benchmark
  local a b status=0
  a=$(date +%s%N)
  "$@" > /dev/null || status=$?
  b=$(date +%s%N)
  # rg counts matches and exits with 1 when there are none, which is what it is asked for.
  if [ "$status" -ne 0 ] && ! { [ "$1" = rg ] && [ "$status" -eq 1 ]; }; then
    echo "exchange_bench.sh: '$*' failed with status $status" >&2
    exit 1
  fi
  calc "($b - $a) / 1000000000"
}
min() { if [ -z "$1" ] || [ "$(calc "$2 < $1")" != 0.000000 ]; then echo "$2"; else echo "$1"; fi; }
cp_then_sync() { cp "$1" "$2" && sync "$2"; }

for format in csv json; do
  # Warm the cache, and check that the export is whole: imported again it is the same file.
  "$tool" export --format "$format" -o "out.$format"
  "$tool" import --replace "out.$format" rebuilt.dat > /dev/null
  cmp -s rebuilt.dat Melodrion.dat || { echo "the $format export did not rebuild the catalogue" >&2; exit 1; }
  out_bytes=$(stat -c %s "out.$format")

  best_export="" best_stdout="" best_rg_rec="" best_cp_out="" best_cps_out=""
  best_import="" best_rg_out="" best_cp_rec="" best_cps_rec=""
  for ((i = 0; i < runs; ++i)); do
    t=$(elapsed "$tool" export --format "$format" -o "out.$format")
    best_export=$(min "$best_export" "$t")
    t=$(elapsed sh -c "'$tool' export --format $format > stdout.$format")
    best_stdout=$(min "$best_stdout" "$t")
    t=$(elapsed rg -c -F -a "$text" Melodrion.dat)
    best_rg_rec=$(min "$best_rg_rec" "$t")
    t=$(elapsed cp "out.$format" copy.out)
    best_cp_out=$(min "$best_cp_out" "$t")
    rm -f copy.out
    t=$(elapsed cp_then_sync "out.$format" copy.out)
    best_cps_out=$(min "$best_cps_out" "$t")
    rm -f copy.out stdout.$format
    t=$(elapsed "$tool" import --replace "out.$format" rebuilt.dat)
    best_import=$(min "$best_import" "$t")
    t=$(elapsed rg -c -F -a "$text" "out.$format")
    best_rg_out=$(min "$best_rg_out" "$t")
    t=$(elapsed cp Melodrion.dat copy.dat)
    best_cp_rec=$(min "$best_cp_rec" "$t")
    rm -f copy.dat
    t=$(elapsed cp_then_sync Melodrion.dat copy.dat)
    best_cps_rec=$(min "$best_cps_rec" "$t")
    rm -f copy.dat
  done
  ref_export=$(calc "$best_rg_rec + $best_cp_out")
  ref_export_sync=$(calc "$best_rg_rec + $best_cps_out")
  ref_import=$(calc "$best_rg_out + $best_cp_rec")
  ref_import_sync=$(calc "$best_rg_out + $best_cps_rec")
  printf '%s export (%d bytes) to standard output:  %.3f s   reference rg %.3f s + cp %.3f s = %.3f s   ratio %.2f\n' \
    "$format" "$out_bytes" "$best_stdout" "$best_rg_rec" "$best_cp_out" "$ref_export" \
    "$(calc "$best_stdout / $ref_export")"
  printf '%s export with -o:  %.3f s   ratio %.2f to cp   (cp + sync %.3f s: ratio %.2f)\n' \
    "$format" "$best_export" "$(calc "$best_export / $ref_export")" "$best_cps_out" \
    "$(calc "$best_export / $ref_export_sync")"
  printf '%s import:  %.3f s   reference rg %.3f s + cp %.3f s = %.3f s   ratio %.2f   (cp + sync %.3f s: ratio %.2f)\n' \
    "$format" "$best_import" "$best_rg_out" "$best_cp_rec" "$ref_import" "$(calc "$best_import / $ref_import")" \
    "$best_cps_rec" "$(calc "$best_import / $ref_import_sync")"
done

# Peak memory (maximum resident set, KiB) at a tenth of the catalogue and at all of it.
peak() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1; }
for cmd in "export --format csv" "export --format json" "check" "info"; do
  # shellcheck disable=SC2086
  printf 'peak memory of %-20s %6d KiB at %d entries, %6d KiB at %d entries\n' "$cmd" \
    "$(peak "$tool" $cmd small.dat)" $((entries / 10)) "$(peak "$tool" $cmd Melodrion.dat)" "$entries"
done
