#!/bin/sh
# Runs a command and passes when it exits with the expected status and its output (stdout and
# stderr together) holds the expected text. The output is shown either way.
#   expect_run.sh STATUS TEXT COMMAND [ARGUMENTS...]
status=$1
text=$2
shift 2
output=$("$@" 2>&1)
got=$?
printf '%s\n' "$output"
if [ "$got" -ne "$status" ]; then
    echo "expect_run: exit status $got, expected $status" >&2
    exit 1
fi
if ! printf '%s\n' "$output" | grep -qF -- "$text"; then
    echo "expect_run: the output does not say: $text" >&2
    exit 1
fi
