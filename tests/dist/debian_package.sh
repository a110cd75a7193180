#!/bin/sh
# Builds the Debian package with CPack, checks what it holds and what it depends on, unpacks it
# outside the build tree and starts the unpacked game headless from there.
# Usage: debian_package.sh BUILD_DIR FILE...   (FILEs: paths under /usr the package must hold)
set -eu
build=$1
shift
work=$(mktemp -d "${TMPDIR:-/tmp}/vh-deb.XXXXXX")
trap 'rm -rf "$work"' EXIT
cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/out/*.deb)
dpkg-deb -I "$deb" >"$work/info" || { cat "$work/info"; exit 1; }
dpkg-deb -c "$deb" >"$work/contents"
missing=0
for file in "$@"; do
    if ! grep -q " \./usr/$file\$" "$work/contents"; then
        echo "not in the package: /usr/$file"
        missing=1
    fi
done
[ "$missing" -eq 0 ]
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
# Runtime packages only: no headers, no compilers.
if echo "$depends" | tr ',' '\n' | grep -E -- '-dev( |$)|-dev\b'; then
    echo "the package depends on development packages"
    exit 1
fi
for needed in libsdl2-2.0-0 libbullet libprotobuf fonts-wqy-microhei fonts-dejavu-core; do
    echo "$depends" | grep -q "$needed" || { echo "Depends lacks $needed"; exit 1; }
done
dpkg-deb -x "$deb" "$work/root"
cd "$work"
"$work/root/usr/bin/voxel-hammer" --validate >"$work/validate.log" || { cat "$work/validate.log"; exit 1; }
grep -q "content check of $(cd "$work/root/usr/share/voxel-hammer" && pwd -P):" "$work/validate.log"
"$work/root/usr/bin/voxel-hammer" --headless --frames 60 --data-dir "$work/data"
echo "package $(basename "$deb"): $(du -k "$deb" | cut -f1) KiB"
