#!/bin/bash
# startup_bench.sh STARTUP_BENCH [WORK_DIR]
#
# The record window's start on eight lookup lists of 20,000 names each, with a catalogue of
# 1,000,000 entries (455 MB) and with one of a single entry, side by side with `sort -f` over
# the same eight files. Start-up must not grow with the catalogue (time and memory), and the
# whole start should stay within twice the time of the sort.
set -euo pipefail

bench=$(realpath "${1:?usage: startup_bench.sh STARTUP_BENCH [WORK_DIR]}")
work=${2:-}
if [[ -z $work ]]; then
    work=$(mktemp -d "${TMPDIR:-/tmp}/melodrion-startup.XXXXXX")
    trap 'rm -rf "$work"' EXIT
fi
runs=${RUNS:-7}
names=20000
entries=1000000
lists=(Composers.txt Conductors.txt Title.txt Orchestras.txt AKSoloists.txt LZSoloists.txt Vocal.txt Labels.txt)

small=$work/one-entry
large=$work/million
mkdir -p "$small" "$large" "$work/drive_c"

# Names made of syllables, a tenth of them Greek (Windows-1253 bytes), in no order, CR LF ended.
for i in "${!lists[@]}"; do
    LC_ALL=C awk -v seed=$((i + 1)) -v n=$names 'BEGIN {
        srand(seed)
        split("ba be bi bo bu ca ce ci co da de di do fa fe la le li lo lu ma me mi mo mu na ne ni no " \
              "ra re ri ro ru sa se si so ta te ti to va ve vi vo za ze zo ven ler ner ski man berg", syl, " ")
        ns = 0; for (k in syl) ns++
        for (g = 0; g < 24; g++) greek[g] = sprintf("%c%c", 225 + g, 225 + (g * 7) % 24)
        for (k = 0; k < n; k++) {
            if (rand() < 0.1) {
                name = sprintf("%c", 193 + int(rand() * 24)) greek[int(rand() * 24)] greek[int(rand() * 24)]
            } else {
                name = syl[1 + int(rand() * ns)] syl[1 + int(rand() * ns)] syl[1 + int(rand() * ns)]
                name = toupper(substr(name, 1, 1)) substr(name, 2) ", " toupper(syl[1 + int(rand() * ns)]) syl[1 + int(rand() * ns)]
            }
            printf "%s\r\n", name
        }
    }' > "$small/${lists[i]}"
    cp "$small/${lists[i]}" "$large/${lists[i]}"
done

# One entry, and the same entry a million times over (doubled, then cut to size).
printf '%-45s%-45s%-60s%-75s%-115s%-115s' "CD 4711 DG" "Beethoven" "Symphony No. 9" \
    "Berliner Philharmoniker / Karajan" "Janowitz, Rossel-Majdan, Kmentt, Berry" "DG 2707 109" > "$small/Melodrion.dat"
cp "$small/Melodrion.dat" "$large/Melodrion.dat"
for _ in $(seq 20); do
    cat "$large/Melodrion.dat" "$large/Melodrion.dat" > "$large/Melodrion.tmp"
    mv "$large/Melodrion.tmp" "$large/Melodrion.dat"
done
truncate -s $((entries * 455)) "$large/Melodrion.dat"

now() { date +%s%N; }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# Whole-process wall time in ms of one run of the command in a directory.
timed() {
    local dir=$1; shift
    local t0 t1
    t0=$(now)
    (cd "$dir" && "$@" > /dev/null 2>&1)
    t1=$(now)
    echo $(((t1 - t0) / 1000))
}

declare -a t_small t_large t_sort in_small in_large
run_small() {
    t_small+=("$(timed "$small" "$bench" "$work/drive_c")")
    in_small+=("$(cd "$small" && "$bench" "$work/drive_c" 2>/dev/null)")
}
run_large() {
    t_large+=("$(timed "$large" "$bench" "$work/drive_c")")
    in_large+=("$(cd "$large" && "$bench" "$work/drive_c" 2>/dev/null)")
}
# Interleaved, each going first in turn, so that neither gains from the other's warm caches.
for r in $(seq "$runs"); do
    if ((r % 2)); then run_small; run_large; else run_large; run_small; fi
    t_sort+=("$(cd "$small" && timed . sort -f "${lists[@]}")")
done

ms() { awk -v us="$1" 'BEGIN { printf "%.1f", us / 1000 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
m_small=$(printf '%s\n' "${t_small[@]}" | median)
m_large=$(printf '%s\n' "${t_large[@]}" | median)
m_sort=$(printf '%s\n' "${t_sort[@]}" | median)
i_small=$(printf '%s\n' "${in_small[@]}" | median)
i_large=$(printf '%s\n' "${in_large[@]}" | median)

rss() { # max resident set in KiB of one run
    local dir=$1; shift
    (cd "$dir" && /usr/bin/time -f '%M' "$@" 2>&1 > /dev/null | tail -1)
}
r_small=$(rss "$small" "$bench" "$work/drive_c")
r_large=$(rss "$large" "$bench" "$work/drive_c")
r_sort=$(rss "$small" sort -f "${lists[@]}")

echo "record window start, 8 lists of $names names (median of $runs runs, wall ms)"
echo "  whole process, 1 entry:           $(ms "$m_small") ms   max RSS ${r_small} KiB"
echo "  whole process, $entries entries:  $(ms "$m_large") ms   max RSS ${r_large} KiB"
echo "  in process (windows made to painted): 1 entry ${i_small} ms, $entries entries ${i_large} ms"
echo "  sort -f over the same 8 files:    $(ms "$m_sort") ms   max RSS ${r_sort} KiB"
echo "ratio $entries entries / 1 entry:   $(ratio "$m_large" "$m_small") (time), $(ratio "$r_large" "$r_small") (memory)   goal <= 1.1"
echo "ratio in process, $entries entries / 1 entry: $(ratio "$i_large" "$i_small")"
echo "ratio whole start / sort -f:        $(ratio "$m_small" "$m_sort")   goal <= 2"
