#!/bin/sh
# The scripted driver's focus loss pauses the game as the window's does: game time stands still
# through a wait in the background (the run's frames go on), goes on from there when the focus
# comes back, and a tap while paused fails with the reason.
#   focus_pauses.sh GAME DATA_DIR SCRIPT_DIR
game=$1
data=$2
dir=$3
mkdir -p "$dir"
rm -rf "$data"
cat > "$dir/focus-pause.script" <<'SCRIPT'
press UiIndex/tapArea
waitEvent LEVEL_RESTART
wait 0.5
dump
focus lost
wait 2
dump
focus gained
wait 1
dump
focus lost
tap
SCRIPT
output=$("$game" --headless --data-dir "$data" --script "$dir/focus-pause.script" 2>&1)
status=$?
printf '%s\n' "$output"
fail() { echo "focus_pauses: $*" >&2; exit 1; }
[ "$status" -eq 1 ] || fail "exit status $status, expected 1 (the tap while paused fails)"
printf '%s\n' "$output" | grep -q '^fail line 12: tap: the game is paused (focus lost)$' ||
    fail "the tap while paused did not fail with the reason"
times=$(printf '%s\n' "$output" | sed -n 's/^{"frame":\([0-9]*\),"time":\([0-9.]*\).*/\1 \2/p')
set -- $times
[ $# -eq 6 ] || fail "expected three dumps, got: $times"
f1=$1 t1=$2 f2=$3 t2=$4 f3=$5 t3=$6
[ "$t1" = "$t2" ] || fail "game time moved in the background: $t1 then $t2"
[ $((f2 - f1)) -ge 120 ] || fail "the run's frames did not go on while paused: frames $f1 then $f2"
awk -v a="$t2" -v b="$t3" 'BEGIN { d = b - a; exit !(d > 0.98 && d < 1.02) }' ||
    fail "a second's wait after regaining focus moved game time from $t2 to $t3"
echo "focus_pauses: paused at $t1 for $((f2 - f1)) frames, then on to $t3"
