#!/bin/sh
# The window in a real X server without a window manager (run inside xvfb-run, screen 1280x1024):
# it opens fitted to the screen, is remembered when the game is closed, opens as remembered (a size
# too large for this screen shrunk to fit), falls back to the fitted one when the file is damaged,
# covers the whole screen fullscreen, and F11 switches fullscreen on and off.
#   window_settings.sh GAME WORK_FOLDER
set -u
game=$1
work=$2
rm -rf "$work"
mkdir -p "$work/config/voxel-hammer"
export XDG_CONFIG_HOME="$work/config"
settings="$work/config/voxel-hammer/window.json"
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null' EXIT
fail() { echo "window_settings: $*" >&2; exit 1; }

# geometry: the game's window size as WxH, empty while there is none.
geometry() {
    xwininfo -name "Voxel Hammer" 2>/dev/null |
        awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { if (w) print w "x" h }'
}
# until_geometry WxH: waits up to 60 s for the window to have that size (a start on a machine
# loaded by a parallel test run once took longer than 30 s to show its window).
until_geometry() {
    tries=0
    while [ "$tries" -lt 300 ]; do
        [ "$(geometry)" = "$1" ] && return 0
        sleep 0.2
        tries=$((tries + 1))
    done
    alive=ended
    [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null && alive=running
    fail "the window is $(geometry), not $1 (the game $alive; it said: $(cat "$work/stderr" 2>/dev/null); the windows: $(xwininfo -root -children 2>&1 | tr '\n' ' '))"
}
# run_until WxH [ARGS...]: starts the game, waits for the window size, closes it as a window
# manager would (SIGTERM arrives as a quit), and waits for the game to end.
run_until() {
    want=$1
    shift
    "$game" --data-dir "$work/data" "$@" 2>"$work/stderr" &
    pid=$!
    until_geometry "$want"
    kill -TERM "$pid"
    wait "$pid" || fail "the game ended with status $?"
    pid=
}

run_until 513x912
grep -q '"width":513,"height":912,"fullscreen":false' "$settings" || fail "not remembered: $(cat "$settings")"

printf '{"width": 450, "height": 800, "fullscreen": false}\n' >"$settings"
run_until 450x800
printf '{"width": 450, "height": 800, "fullscreen": true}\n' >"$settings"
run_until 1280x1024
grep -q '"width": *450, *"height": *800, *"fullscreen": *true' "$settings" || fail "fullscreen not kept: $(cat "$settings")"

# Remembered from a larger display: brought down to fit this one, keeping its shape.
printf '{"width": 2000, "height": 3000, "fullscreen": false}\n' >"$settings"
run_until 614x921

printf 'not settings' >"$settings"
run_until 513x912
grep -q "window settings .* is not a JSON object; using the defaults" "$work/stderr" ||
    fail "a damaged file was not said: $(cat "$work/stderr")"

# --window overrides and leaves the remembered settings alone.
printf '{"width": 450, "height": 800, "fullscreen": true}\n' >"$settings"
run_until 360x640 --window 360x640
grep -q '"width": 450' "$settings" || fail "--window changed the settings: $(cat "$settings")"

# F11 there and back, from a script (which neither reads nor writes the settings).
printf 'wait 1\nkey f11\nwait 3\nkey f11\nwait 3\n' >"$work/f11.script"
"$game" --data-dir "$work/data" --script "$work/f11.script" >"$work/f11.out" 2>&1 &
pid=$!
until_geometry 1280x1024
until_geometry 540x960
wait "$pid" || fail "the F11 script failed: $(cat "$work/f11.out")"
pid=
echo "window_settings: fitted, remembered, restored, damaged file ignored, fullscreen and F11 right"
