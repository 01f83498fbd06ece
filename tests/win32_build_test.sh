#!/usr/bin/env bash
# The Windows build of docs/platforms.md needs only the cross compiler: configured and
# built as that page says (tests on, CMake's default), with no wine on PATH
# and a home of its own, it builds the three .exe files and never starts
# wine (no ~/.wine appears).
# Usage: win32_build_test.sh SOURCE FOLDER
set -euo pipefail
source=$1
dir=$2
rm -rf "$dir"
mkdir -p "$dir/bin" "$dir/home"
fail() { echo "FAILED: $*" >&2; exit 1; }

# Every command of /usr/bin but wine's.
for tool in /usr/bin/*; do
    case ${tool##*/} in wine*) continue ;; esac
    ln -s "$tool" "$dir/bin/"
done

run() { env -i HOME="$dir/home" PATH="$dir/bin" "$@"; }
run sh -c 'command -v wine' >/dev/null && fail "wine is still on PATH"
run cmake -S "$source" -B "$dir/build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$source/cmake/x86_64-w64-mingw32.cmake" >"$dir/log" 2>&1 ||
    fail "configure: $(cat "$dir/log")"
run cmake --build "$dir/build" >"$dir/log" 2>&1 || fail "build: $(cat "$dir/log")"
for program in chauffeur gridsweep planesweep; do
    [ -f "$dir/build/$program.exe" ] || fail "$program.exe was not built"
done
[ ! -e "$dir/home/.wine" ] || fail "the build started wine"
echo "the Windows programs built without wine"
