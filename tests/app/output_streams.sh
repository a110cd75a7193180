#!/bin/sh
# Standard output holds only the script's report; the diagnostics go to standard error. Without a
# host every screen asks it several times: each kind of failure is written once, and its count
# at exit.
#   output_streams.sh PROGRAM DATA_FOLDER SCRIPT
program=$1
data=$2
script=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/vh-streams.XXXXXX")
trap 'rm -rf "$work"' EXIT
rm -rf "$data"
"$program" --headless --seed 1 --no-host --data-dir "$data" --script "$script" >"$work/out" 2>"$work/err"
status=$?
echo "--- standard output"; cat "$work/out"; echo "--- standard error"; cat "$work/err"
[ "$status" -eq 0 ] || { echo "output_streams: exit status $status"; exit 1; }
if grep -vE '^(ok |fail line |\{)' "$work/out"; then
    echo "output_streams: standard output holds lines that are not the report (above)"
    exit 1
fi
[ "$(grep -c '^voxel-hammer: error: Host-ShowAD:no host$' "$work/err")" -eq 1 ] ||
    { echo "output_streams: the failed show request is not written exactly once"; exit 1; }
grep -qE '^voxel-hammer: error: Host-ShowAD:no host \(repeated [0-9]+ times?\)$' "$work/err" ||
    { echo "output_streams: no count of the repeated show requests"; exit 1; }
if grep -v '^voxel-hammer: \(error\|warning\): ' "$work/err"; then
    echo "output_streams: standard error holds lines without a level (above)"
    exit 1
fi
