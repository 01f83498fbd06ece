#!/usr/bin/env bash
# The Python module installed from a clone as docs/python.md says, on a fresh
# Debian root: python_install_test.sh SUITE SOURCE (bookworm or trixie). Only
# Debian's packages, no package registry: the venv sees Debian's NumPy, pip
# builds with --no-build-isolation --no-index; then each program's search
# prints its transcript and help(pursuit.run) explains it. Skipped (77)
# without ../shared/fresh-debian beside SOURCE.
set -euo pipefail
suite=$1 source=$2
fresh=$source/../shared/fresh-debian
[ -x "$fresh" ] || { echo "skipped: no $fresh here"; exit 77; }
FRESH_DEBIAN_SUITE=$suite "$fresh" run "$source" '
    set -e
    apt-get update -qq
    start=$(date +%s)
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq python3-venv python3-dev pybind11-dev \
        python3-numpy python3-setuptools python3-wheel cmake g++ libnlopt-cxx-dev >/dev/null
    python3 -m venv --system-site-packages /tmp/env
    /tmp/env/bin/pip install -q --no-build-isolation --no-index . >/tmp/pip.log 2>&1 ||
        { cat /tmp/pip.log; echo "FAILED: pip install"; exit 1; }
    echo "installed in $(( $(date +%s) - start )) s"
    cd /tmp
    for p in chauffeur gridsweep planesweep; do
        /tmp/env/bin/python -c "import pursuit, sys; sys.stdout.write(pursuit.run(\"$p\").transcript)" >/tmp/$p.txt
        tail -n +2 /root/proj/tests/transcripts/$p.txt | cmp - /tmp/$p.txt ||
            { echo "FAILED: $p transcript"; exit 1; }
    done
    /tmp/env/bin/python -c "import pursuit; help(pursuit.run)" | grep -q "One search of program" ||
        { echo "FAILED: help(pursuit.run)"; exit 1; }
    echo "python $(/tmp/env/bin/python -c "import sys; print(sys.version.split()[0])"): the module installed and its searches printed the three transcripts"'
