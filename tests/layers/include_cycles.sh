#!/bin/sh
# include_cycles.sh <source root>
# Fails when the project's headers include each other in a circle (a.h includes b.h, which
# includes a.h, directly or through others), and names the headers of each circle. Includes are
# written from the project root, or from tests/ for the tests' own support headers; includes of
# anything else (the system's, the libraries') are not followed.
set -eu
cd "$1"
edges=$(mktemp)
trap 'rm -f "$edges"' EXIT
for file in $(find engine core data gameplay ui screens host app tests bench fuzz tools -name '*.h' -o -name '*.cpp'); do
    sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file" | while read -r included; do
        if [ -f "$included" ]; then
            echo "$file $included"
        elif [ -f "tests/$included" ]; then
            echo "$file tests/$included"
        elif [ -f "$(dirname "$file")/$included" ]; then
            echo "$file $(dirname "$file")/$included"
        fi
    done
done >"$edges"
# tsort orders the graph and names the members of every loop it meets on standard error.
if loops=$(tsort "$edges" 2>&1 >/dev/null) && [ -z "$loops" ]; then
    echo "include_cycles: $(wc -l <"$edges") includes, no cycle"
    exit 0
fi
echo "include_cycles: headers that include each other in a circle:"
echo "$loops" | sed -n 's/^tsort: //p' | grep -v 'input contains a loop'
exit 1
