#!/bin/sh
# The window's picture stands still while the game is paused (the crosshair sweeps otherwise) and
# moves again once it has the focus back. Run inside an X server (xvfb-run).
#   window_pause.sh GAME WORK_FOLDER
set -u
game=$1
work=$2
rm -rf "$work"
mkdir -p "$work"
printf 'press UiIndex/tapArea\nwaitEvent LEVEL_RESTART\nwait 1\nfocus lost\nscreenshot %s/a.png\nwait 1\nscreenshot %s/b.png\nfocus gained\nwait 0.5\nscreenshot %s/c.png\n' \
    "$work" "$work" "$work" >"$work/pause.script"
timeout 120 "$game" --window 270x480 --data-dir "$work/data" --script "$work/pause.script" || exit 1
cmp "$work/a.png" "$work/b.png" || { echo "the picture moved while paused"; exit 1; }
if cmp -s "$work/b.png" "$work/c.png"; then
    echo "the picture did not move after the focus came back"
    exit 1
fi
echo "paused picture held, then moved"
