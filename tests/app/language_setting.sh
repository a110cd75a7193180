#!/bin/sh
# The language chosen on the settings screen is the next run's, unless --lang says otherwise.
# Usage: language_setting.sh GAME DATA_FOLDER
set -e
game=$1
data=$2
rm -rf "$data"
script="$data.script"
mkdir -p "$data"
printf 'press UiIndex/tapArea\nwaitEvent LEVEL_RESTART\nwait 1\nkey pause\npress UiGameStart/topBar/btnSetting\npress UiSetting/panel/rowLanguage/btnLanguage\nwait 0.5\n' >"$script"
# The first run starts in English whatever the machine prefers, and switches to Chinese.
LANGUAGE= LC_ALL= LC_MESSAGES= LANG=C "$game" --headless --seed 1 --data-dir "$data" --script "$script" --verbose 2>"$data.first"
grep -q 'texts in en (from the system' "$data.first"
# The next run takes the choice, the one after that follows --lang.
LANGUAGE= LC_ALL= LC_MESSAGES= LANG=C "$game" --headless --data-dir "$data" --frames 30 --verbose 2>"$data.second"
grep -q 'texts in zh (chosen in the settings)' "$data.second"
"$game" --headless --data-dir "$data" --frames 30 --verbose --lang en 2>"$data.third"
if grep -q 'chosen in the settings' "$data.third"; then
    echo "--lang en gave way to the saved language"
    exit 1
fi
echo "the language setting is kept and --lang overrides it"
