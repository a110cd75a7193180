#!/bin/sh
# The desktop entry and the metainfo pass the validators the desktops and software centres use
# (desktop-file-utils, appstream). Exits 77 (skipped) when they are not installed.
# Usage: desktop_files_valid.sh DESKTOP_FILE METAINFO_FILE
set -eu
if ! command -v desktop-file-validate >/dev/null || ! command -v appstreamcli >/dev/null; then
    echo "desktop-file-validate or appstreamcli missing: skipped (scripts/setup installs them)"
    exit 77
fi
# desktop-file-validate exits 0 on warnings too; any line it prints is a fault.
out=$(desktop-file-validate "$1")
if [ -n "$out" ]; then
    echo "$out"
    exit 1
fi
appstreamcli validate --no-net --explain "$2"
