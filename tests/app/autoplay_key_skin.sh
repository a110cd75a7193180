#!/bin/sh
# The bot on a key level won while holding two keys: the key reward screen opens, and when one of
# its cells is a skin, the skin's result screen opens over it. The bot must take the skin and play
# on. Which seed draws a skin depends on the content and on every random draw before the chest, so
# the seeds are tried in turn until one does; the run of that seed is the one checked.
# Usage: autoplay_key_skin.sh GAME DATA_FOLDER SQLITE3
set -e
game=$1
data=$2
sqlite=$3
for seed in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20; do
    rm -rf "$data"
    "$game" --headless --frames 1 --data-dir "$data" >/dev/null
    "$sqlite" "$data/store.db" "insert or replace into entries values('MrData.currLevelIndex', 1, 2);
                                insert or replace into entries values('MrData.currKey', 1, 2);"
    out=$("$game" --headless --seed "$seed" --data-dir "$data" --autoplay 3)
    skin=$("$sqlite" "$data/store.db" "select value from entries where key = 'MrData.currHammerSkinId';")
    if [ -n "$skin" ] && [ "$skin" != 0 ]; then
        echo "$out"
        echo "seed $seed: skin taken: $skin"
        exit 0
    fi
done
echo "no seed from 1 to 20 won a skin on the key screen: the check did not run"
exit 1
