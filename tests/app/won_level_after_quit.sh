#!/bin/sh
# A level won and quit on its result screen stays won: the next start pays the plain reward and
# plays the next level. Usage: won_level_after_quit.sh GAME DATA_FOLDER SCRIPT
# The runs repeat frame for frame with one seed, so a first run finds the frame the bot's first
# level finishes in, and a second run, from a fresh save, quits a few frames after it, with the
# result screen up and nothing taken.
set -e
game=$1
data=$2
script=$3
rm -rf "$data" "$data.trace"
"$game" --headless --seed 1 --data-dir "$data" --autoplay 1 --trace "$data.trace" >/dev/null
finish=$(grep '"key":"LEVEL_FINISH"' "$data.trace" | head -n 1 | sed 's/.*"frame":\([0-9]*\).*/\1/')
test -n "$finish"
rm -rf "$data" "$data.trace"
"$game" --headless --seed 1 --data-dir "$data" --autoplay 1 --frames $((finish + 5)) >/dev/null
"$game" --headless --seed 1 --data-dir "$data" --script "$script"
