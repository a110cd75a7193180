#!/bin/sh
# A command line the program cannot read: status 2, nothing on standard output, and on standard
# error exactly two lines, what is wrong and where to look.
#   usage_error.sh PROGRAM EXPECTED_FIRST_LINE ARGUMENTS...
program=$1
expected=$2
shift 2
work=$(mktemp -d "${TMPDIR:-/tmp}/vh-usage.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$program" "$@" >"$work/out" 2>"$work/err"
status=$?
cat "$work/err"
[ "$status" -eq 2 ] || { echo "usage_error: exit status $status, expected 2"; exit 1; }
[ ! -s "$work/out" ] || { echo "usage_error: standard output is not empty:"; cat "$work/out"; exit 1; }
[ "$(wc -l <"$work/err")" -eq 2 ] || { echo "usage_error: standard error is not two lines"; exit 1; }
[ "$(sed -n 1p "$work/err")" = "$expected" ] || { echo "usage_error: the first line is not: $expected"; exit 1; }
sed -n 2p "$work/err" | grep -q -- "try.*--help" || { echo "usage_error: the second line does not point to --help"; exit 1; }
