#!/usr/bin/env bash
# tools/run's configure and build with only what the run packages provide:
# pkg-config sees the .pc files of SDL2, X11 and what they require, and CMake
# finds neither GoogleTest, Google Benchmark nor MPI. First with SDL2 missing too,
# which must fail, naming sdl2 on standard error and nothing on standard
# output; then, in the same folder, with SDL2 there, which must build the
# four programs although the failed configure left its cache behind.
# Usage: run_build_test.sh FOLDER
set -euo pipefail
source "$(dirname "$0")/../tools/setup.sh"
dir=$1
rm -rf "$dir"
mkdir -p "$dir/pkgconfig"

# copy_pc MODULE...: the modules' .pc files and those of all they require.
copy_pc() {
    local m
    for m in "$@"; do
        [ -e "$dir/pkgconfig/$m.pc" ] && continue
        cp "$(pkg-config --variable=pcfiledir "$m")/$m.pc" "$dir/pkgconfig/"
        # shellcheck disable=SC2046
        copy_pc $(pkg-config --print-requires --print-requires-private "$m" | awk '{print $1}')
    done
}
copy_pc sdl2 x11
mv "$dir/pkgconfig/sdl2.pc" "$dir/sdl2.pc"

fail() { echo "FAILED: $*" >&2; exit 1; }
hide=(-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON
    -DCMAKE_DISABLE_FIND_PACKAGE_MPI=ON)
export PKG_CONFIG_LIBDIR=$dir/pkgconfig
unset PKG_CONFIG_PATH

if build_programs "$dir/build" "${hide[@]}" >"$dir/out" 2>"$dir/err"; then
    fail "the build succeeded without SDL2"
fi
[ ! -s "$dir/out" ] || fail "standard output was not empty: $(cat "$dir/out")"
grep -q "sdl2" "$dir/err" || fail "standard error does not name sdl2: $(cat "$dir/err")"

mv "$dir/sdl2.pc" "$dir/pkgconfig/"
build_programs "$dir/build" "${hide[@]}" >"$dir/out" 2>"$dir/err" ||
    fail "the build with the run packages failed: $(cat "$dir/err")"
for program in chauffeur gridsweep planesweep pursuit; do
    [ -x "$dir/build/$program" ] || fail "$program was not built"
done
echo "the four programs built with the run packages alone"
