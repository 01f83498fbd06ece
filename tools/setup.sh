# Shared by tools/run, tools/test and tools/bench: installs the Debian packages
# that are missing (with sudo when not root) and builds the project into a
# folder. What they do is said on standard error, so that standard output
# holds only what the programs and the tests print.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

say() { echo "$*" >&2; }

# install [--no-install-recommends] PACKAGE...: installs those of the
# packages that are not installed yet.
install() {
    local options=()
    [ "$1" != --no-install-recommends ] || { options+=("$1"); shift; }
    # One query for all of them: it is most of what a later tools/run costs.
    local installed missing=()
    installed=$(dpkg-query -W -f='${Package} ${Status}\n' "$@" 2>/dev/null |
        awk '/ install ok installed$/ {print $1}' || true)
    for p in "$@"; do
        grep -qxF "$p" <<<"$installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    say "Installing ${missing[*]} (Debian packages)"
    $sudo apt-get update -qq >&2
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${options[@]}" "${missing[@]}" >/dev/null
}

# configure DIR [CMAKE OPTION...]: configures the project in DIR. CMake's
# messages are shown only when it fails, whole and on standard error: they
# name what is missing.
configure() {
    local dir=$1
    shift
    say "Configuring ${dir#"$top"/}"
    local messages
    if ! messages=$(cmake -S "$top" -B "$dir" -G Ninja "$@" 2>&1); then
        say "$messages"
        return 1
    fi
}

# build_programs DIR [CMAKE OPTION...]: builds the four programs in DIR,
# configured without tests, so that the run packages are all it needs. It
# configures again whenever the last configure did not finish (it leaves a
# cache but no build.ninja).
build_programs() {
    local dir=$1
    shift
    [ -f "$dir/build.ninja" ] || configure "$dir" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF "$@" ||
        return 1
    build "$dir" chauffeur gridsweep planesweep pursuit
}

# build DIR [TARGET...]: builds the targets (all without any) in DIR, showing
# the build's own progress, one line per file it compiles, on standard error.
# A build with nothing to do says nothing.
build() {
    local dir=$1
    shift
    local targets=()
    for t in "$@"; do targets+=(--target "$t"); done
    cmake --build "$dir" --parallel "$(nproc)" "${targets[@]}" 2>&1 | progress >&2
}

# build_web DIR [CMAKE OPTION...]: builds the four programs for a browser,
# with the page beside them, in DIR. Debian's emscripten needs its Node
# modules found where Debian puts them, and Node 20 run without its fetch.
export NODE_PATH=/usr/share/nodejs
web_emulator="/usr/bin/node;--no-experimental-fetch"
build_web() {
    local dir=$1
    shift
    [ -f "$dir/build.ninja" ] || configure "$dir" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
        -DCMAKE_TOOLCHAIN_FILE=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake \
        -DCMAKE_CROSSCOMPILING_EMULATOR="$web_emulator" "$@" || return 1
    build "$dir" chauffeur gridsweep planesweep pursuit page_loader settings_data
}

# The files of the built page that a web server hosts.
web_site_files=(index.html settings_data.js settings.js page.js store.js picture.js costs_plot.js views.js
                readouts.js address.js frame.js controls.js run_state.js runs.js panel.js
                sweep.js compare.js worker.js sw.js
                programs.js pursuit.js chauffeur.wasm gridsweep.wasm planesweep.wasm pursuit.wasm)

# The build's lines less those that say nothing was done.
progress() { grep -vE "^ninja: no work to do|Linking|^-- " || true; }

# What building and running the programs needs, installed without the
# packages that are only recommended (see docs/testing.md); of those, the one that
# draws the window's title bar and close button on a Wayland desktop whose
# compositor leaves that to the program is named here. (libnlopt-cxx-dev:
# NLopt with its C++ header, for pursuit's best answer; the builds for
# another system build Debian's source of it instead, cmake/nlopt.cmake.)
run_packages=(g++ cmake ninja-build pkg-config libsdl2-dev libx11-dev libstb-dev
    libdecor-0-plugin-1-cairo libnlopt-cxx-dev)
# What building the web page needs (emscripten brings Node; dpkg-dev's
# dpkg-source unpacks NLopt's Debian source, cmake/nlopt.cmake).
web_packages=(cmake ninja-build emscripten dpkg-dev)
# The Python module's build, the Debian way: pip from a virtual environment
# that sees Debian's NumPy, with no package registry (python3-wheel: the
# wheel that pip builds and installs, with Debian 12's setuptools).
python_packages=(python3-venv python3-dev pybind11-dev python3-numpy python3-setuptools python3-wheel cmake g++
    libnlopt-cxx-dev)
# (libclang-rt-dev: the fuzzers' and sanitizers' run-time libraries of Debian's
# own clang, whichever version it is: 14 on Debian 12, 19 on Debian 13.)
test_packages=("${run_packages[@]}" "${web_packages[@]}" chromium firefox-esr googletest libgtest-dev libbenchmark-dev xvfb weston strace
    valgrind clang libclang-rt-dev libmpfr-dev qemu-user g++-aarch64-linux-gnu g++-i686-linux-gnu
    g++-arm-linux-gnueabihf g++-s390x-linux-gnu g++-m68k-linux-gnu g++-mingw-w64-x86-64-posix wine wine64 libxtst-dev
    x11-utils libopenmpi-dev openmpi-bin iproute2 dpkg-dev zip unzip lintian "${python_packages[@]}" python3-pytest
    python3-matplotlib python3-pandas)
