#!/bin/sh
# The game's window carries its icon: under X the window's _NET_WM_ICON holds the 128x128 picture
# the game rasterised from img/icon.svg. Run inside an X server (xvfb-run).
# Usage: window_icon.sh GAME DATA_FOLDER
set -u
game=$1
data=$2
rm -rf "$data"
# Long enough to be looked at; it is stopped as soon as the icon has been seen.
"$game" --frames 100000 --data-dir "$data" &
pid=$!
trap 'kill "$pid" 2>/dev/null' EXIT
tries=0
while [ "$tries" -lt 150 ]; do
    if ! kill -0 "$pid" 2>/dev/null; then
        echo "the game ended before its window showed an icon"
        exit 1
    fi
    # xprop draws the picture of the property; its header names the size.
    if xprop -name "Voxel Hammer" _NET_WM_ICON 2>/dev/null | head -c 200 | grep -q "Icon (128 x 128)"; then
        echo "window icon: 128x128"
        exit 0
    fi
    sleep 0.2
    tries=$((tries + 1))
done
echo "no window named Voxel Hammer with a 128x128 icon within 30 seconds"
xprop -name "Voxel Hammer" 2>&1 | head -c 2000
exit 1
