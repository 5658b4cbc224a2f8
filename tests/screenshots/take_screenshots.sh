#!/usr/bin/env bash
# Screenshots of the desktop program as a person sees it: on Xvfb with a window manager
# (openbox), at 1024x768, at 1600x1200 and at 1600x1200 with the desktop scale factor 2, on the
# demo catalogue. Not a test: the pictures are for looking at.
#
#   take_screenshots.sh BUILD_DIR OUT_DIR      (needs xvfb, openbox, xdotool, x11-apps, x11-utils)
set -euo pipefail
build=$(cd "$1" && pwd) out=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
mkdir -p "$out"
out=$(cd "$out" && pwd)

pids=()
cleanup() { local p; for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; pids=(); }
trap cleanup EXIT

# The screen, with every dialog of ours drawn from its own window (Xvfb's root dump shows them black).
shot() {
    local name=$1 extra=() id n=0
    xwd -root -silent > "$out/$name.xwd"
    for id in $(xdotool search --onlyvisible --name "^Melodrion 5.0x64(: .*)?$" 2>/dev/null); do
        local geo x y
        geo=$(xwininfo -id "$id")
        x=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$geo")
        y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$geo")
        xwd -id "$id" -silent > "$out/$name.$n.xwd" && extra+=("$out/$name.$n.xwd" "$x" "$y")
        n=$((n + 1))
    done
    /usr/bin/python3 "$here/xwd2png.py" "$out/$name.xwd" "$out/$name.png" "${extra[@]}"
    rm -f "$out/$name".*xwd
}

# Clicks a point of a window given in the window definition's twips, at the scale.
click_twips() {
    local id=$1 x=$2 y=$3 scale=$4 menu=$5
    xdotool mousemove --window "$id" $(( (x / 15) * scale )) $(( (y / 15 + menu) * scale )) click 1
}

run_screen() {
    local name=$1 size=$2 scale=$3
    local work
    work=$(mktemp -d)
    mkdir -p "$work/cat" "$work/home" "$work/run"
    chmod 700 "$work/run"
    cp "$build"/data-out/*.txt "$build"/data-out/*.jpg "$build"/data-out/Melodrion.dat "$build"/data-out/*.bat "$work/cat/"
    local covers="$work/home/.local/share/melodrion/drive_c/Program Files/Melodrion400/Covers"
    mkdir -p "$covers" && cp "$build"/data-out/Covers/*.jpg "$covers/"
    local display=:$((500 + RANDOM % 400))
    Xvfb "$display" -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 &
    pids+=($!)
    export DISPLAY=$display
    sleep 1
    HOME=$work/home openbox >/dev/null 2>&1 &
    pids+=($!)
    sleep 1
    local env=(HOME="$work/home" XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/home/.config"
               XDG_DATA_HOME="$work/home/.local/share" QT_QPA_PLATFORM=xcb)
    [ "$scale" = 2 ] && env+=(QT_SCALE_FACTOR=2)
    (cd "$work/cat" && env "${env[@]}" "$build/app/melodrion" "$work/cat" >"$work/log" 2>&1) &
    pids+=($!)
    local id
    id=$(xdotool search --sync --onlyvisible --name "Opus No" | head -1)
    sleep 1.5
    shot "$name-1-record"
    xdotool windowactivate --sync "$id" key alt+p          # EXPAND
    sleep 1
    click_twips "$id" 8955 4087 "$scale" 23                # IMAGE
    sleep 1
    shot "$name-2-expanded-panel"
    xdotool key F5; sleep 1; xdotool type "CD 5012"; xdotool key Return   # a find: the panel follows
    sleep 1.5
    shot "$name-3-find-question"
    xdotool key Escape; sleep 1
    shot "$name-4-found-cover"
    xdotool key shift+F1; sleep 1
    shot "$name-5-shortcut-keys"
    xdotool key Escape; sleep 1
    xdotool key alt+m; sleep 2                             # MULTI
    xdotool key F5; sleep 1; xdotool type "CD"; xdotool key Return
    sleep 2
    shot "$name-6-multi-page-question"
    xdotool key End; sleep 0.5
    shot "$name-7-multi-page-scrolled"
    cleanup
    rm -rf "$work"
}

run_screen 1024x768 1024x768 1
run_screen 1600x1200 1600x1200 1
run_screen scale2 1600x1200 2
echo "screenshots in $out"
