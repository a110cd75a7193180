#!/bin/sh
# Installs the build into a fresh prefix outside the build tree with `cmake --install` and starts
# the installed game from there: it must find its resources in share/voxel-hammer of the prefix
# (not beside the program, not in the build), and the prefix must hold what a desktop needs.
# Usage: installed_game_runs.sh BUILD_DIR FILE...   (FILEs: paths the prefix must hold)
set -eu
build=$1
shift
work=$(mktemp -d "${TMPDIR:-/tmp}/vh-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log"
missing=0
for file in "$@"; do
    if [ ! -e "$prefix/$file" ]; then
        echo "not installed: $file"
        missing=1
    fi
done
[ "$missing" -eq 0 ]
if [ -e "$prefix/bin/resources" ]; then
    echo "resources were installed beside the program, not under share/"
    exit 1
fi
# The manual page, when installed, documents every option --help lists.
man="$prefix/share/man/man6/voxel-hammer.6.gz"
if [ -e "$man" ]; then
    gzip -dc "$man" | sed 's/\\-/-/g' >"$work/man.txt"
    for option in $("$prefix/bin/voxel-hammer" --help | grep -oE '^  --[a-z-]+'); do
        grep -q -- "$option" "$work/man.txt" || { echo "the manual page lacks $option"; exit 1; }
    done
fi
cd "$work"
"$prefix/bin/voxel-hammer" --validate >"$work/validate.log" || { cat "$work/validate.log"; exit 1; }
# The content it checked is the installed copy.
grep -q "content check of $(cd "$prefix/share/voxel-hammer" && pwd -P):" "$work/validate.log"
"$prefix/bin/voxel-hammer" --headless --frames 120 --data-dir "$work/data"
echo "installed game ran from $prefix"
