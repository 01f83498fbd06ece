# Shared by tools/run and tools/test: installs the Debian packages that are
# missing (with sudo when not root) and builds the project into a folder.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# install PACKAGE...: installs those of the packages that are not installed yet.
install() {
    local missing=()
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    echo "Installing ${missing[*]}" >&2
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >&2
}

# build DIR [CMAKE OPTION...]: configures and builds the project in DIR.
build() {
    local dir=$1
    shift
    cmake -S "$top" -B "$dir" "$@" >/dev/null
    cmake --build "$dir" --parallel "$(nproc)" >/dev/null
}

run_packages=(g++ cmake make pkg-config libsdl2-dev libx11-dev)
test_packages=("${run_packages[@]}" googletest libgtest-dev libbenchmark-dev xvfb weston strace valgrind clang
    libclang-rt-14-dev)
