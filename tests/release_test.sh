#!/usr/bin/env bash
# The release as a user gets it (tools/release):
#   release_test.sh reproducible SOURCE WORK   two runs in two fresh clones of SOURCE's last
#                                              commit give byte-identical files (kept in WORK/a)
#   release_test.sh lintian WORK               lintian finds no error in the Debian package
#   release_test.sh contents WORK              the package's Installed-Size is what its files
#                                              take, and each zip's members are in byte order
#   release_test.sh windows WORK TRANSCRIPTS   the Windows zip holds the four stripped .exe files
#                                              with their resource, and each program gives its
#                                              transcript under wine
#   release_test.sh fresh SUITE WORK SOURCE
#                                              on a fresh Debian root (bookworm or trixie) apt
#                                              installs the package with no compiler and no -dev
#                                              package, each program gives its transcript,
#                                              pursuit --version its version, the window's
#                                              module loads where a display is named, and
#                                              apt-get remove
#                                              leaves nothing of ours; on bookworm the Python
#                                              wheel (in a virtual environment) and the
#                                              python3-pursuit package install without a
#                                              compiler and import pursuit gives gridsweep's
#                                              sl1; skipped (77) without
#                                              ../shared/fresh-debian beside SOURCE
set -euo pipefail
what=$1
shift
fail() { echo "FAILED: $*"; exit 1; }
dist() { echo "$1/a/dist"; }
version_of() { sed -n 's/^project(pursuit VERSION \([0-9.]*\) .*/\1/p' "$1/CMakeLists.txt"; }

case $what in
reproducible)
    source=$1 work=$2
    rm -rf "$work" && mkdir -p "$work"
    for side in a b; do git clone -q "$source" "$work/$side"; done
    (cd "$work/a" && tools/release >"$work/a.log" 2>&1) & a=$!
    (cd "$work/b" && tools/release >"$work/b.log" 2>&1) & b=$!
    wait $a || fail "tools/release failed: $(tail -20 "$work/a.log")"
    wait $b || fail "tools/release failed: $(tail -20 "$work/b.log")"
    version=$(version_of "$work/a")
    for f in "pursuit_${version}_amd64.deb" "pursuit-$version-windows.zip" "pursuit-$version-web.zip" \
        "python3-pursuit_${version}_amd64.deb" "pursuit-$version-cp311-cp311-linux_x86_64.whl" SHA256SUMS; do
        [ -s "$work/a/dist/$f" ] || fail "no $f"
        cmp -s "$work/a/dist/$f" "$work/b/dist/$f" || fail "$f differs between the two clones"
    done
    (cd "$work/a/dist" && sha256sum -c --quiet SHA256SUMS) || fail "SHA256SUMS does not hold"
    ls -l "$work/a/dist"
    ;;
lintian)
    work=$1
    out=$(lintian --no-tag-display-limit "$(dist "$work")"/*.deb 2>&1 | grep -v 'running with root privileges' || true)
    echo "$out"
    ! grep -q '^E:' <<<"$out" || fail "lintian: errors"
    ;;
contents)
    work=$1
    # What each package says it takes is what its files take, unpacked here.
    for deb in "$(dist "$work")"/*.deb; do
        unpacked=$(mktemp -d "$work/unpacked.XXXXXX")  # on the file system the package was made on
        dpkg-deb -x "$deb" "$unpacked"
        said=$(dpkg-deb -f "$deb" Installed-Size)
        takes=$(du -sk "$unpacked" | cut -f1)
        rm -rf "$unpacked"
        [ "$said" == "$takes" ] || fail "$(basename "$deb"): Installed-Size says $said KB, its files take $takes KB"
    done
    # Each zip's members in one order, whatever the locale: bytes, sorted.
    for zip in "$(dist "$work")"/*.zip; do
        members=$(zipinfo -1 "$zip")
        [ "$members" == "$(LC_ALL=C sort <<<"$members")" ] || fail "$(basename "$zip")'s members are not in order"
    done
    ;;
windows)
    work=$1 transcripts=$2
    version=$(version_of "$work/a")
    folder=$(mktemp -d)
    trap 'rm -rf "$folder"' EXIT
    (cd "$folder" && unzip -q "$(dist "$work")/pursuit-$version-windows.zip")
    in=$folder/pursuit-$version-windows
    for p in chauffeur gridsweep planesweep pursuit; do
        exe=$in/$p.exe
        [ -f "$exe" ] || fail "no $p.exe in the zip"
        ! x86_64-w64-mingw32-objdump -h "$exe" | grep -q '\.debug' || fail "$p.exe is not stripped"
        # The resource: its version strings (UTF-16) and the manifest's settings.
        strings -el "$exe" | grep -qx "$version" || fail "$p.exe has no version $version"
        strings -el "$exe" | grep -qx "$p.exe" || fail "$p.exe does not name itself"
        for setting in '>PerMonitorV2<' '>UTF-8</activeCodePage>' '>true</longPathAware>'; do
            grep -qF -- "$setting" "$exe" || fail "$p.exe's manifest lacks $setting"
        done
    done
    [ -s "$in/README.txt" ] || fail "no README.txt"
    export WINEDEBUG=-all WINEPREFIX=$folder/wine
    for p in chauffeur gridsweep planesweep; do
        seen=$(cd "$folder" && env -u DISPLAY -u WAYLAND_DISPLAY timeout 300 wine "$in/$p.exe" </dev/null 2>/dev/null | tr -d '\r')
        [ "$seen" == "$(cat "$transcripts/$p.txt")" ] || fail "$p.exe's transcript differs"
    done
    [ "$(wine "$in/pursuit.exe" --version 2>/dev/null | tr -d '\r')" == "pursuit $version" ] ||
        fail "pursuit.exe --version"
    wineserver -k 2>/dev/null || true
    ;;
fresh)
    suite=$1 work=$2 source=$3
    fresh=$source/../shared/fresh-debian
    [ -x "$fresh" ] || { echo "skipped: no $fresh here"; exit 77; }
    version=$(version_of "$work/a")
    deb=pursuit_${version}_amd64.deb
    # The root fetches the package from a server of ours on 127.0.0.1.
    node "$source/web/serve.js" "$(dist "$work")" 0 >"$work/serve-$suite.out" &
    server=$!
    trap 'kill $server 2>/dev/null || true' EXIT
    for _ in $(seq 100); do grep -q http "$work/serve-$suite.out" && break; sleep 0.1; done
    address=$(grep -o 'http://127.0.0.1:[0-9]*' "$work/serve-$suite.out")
    FRESH_DEBIAN_SUITE=$suite "$fresh" run "$work/a" "
        set -e
        /usr/lib/apt/apt-helper download-file $address/$deb /tmp/$deb >/dev/null
        apt-get update -qq
        dpkg-query -W -f='\${Package}\n' | sort >/tmp/before
        used=\$(df -k --output=used / | tail -1)
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends /tmp/$deb >/dev/null
        echo \"installed: \$(comm -13 /tmp/before <(dpkg-query -W -f='\${Package}\n' | sort) | wc -l) packages, \$(( \$(df -k --output=used / | tail -1) - used )) KB\"
        added=\$(comm -13 /tmp/before <(dpkg-query -W -f='\${Package}\n' | sort))
        if grep -E -- '-dev\$|^(gcc|g\+\+|cpp|clang|binutils)' <<<\"\$added\"; then echo 'FAILED: a compiler or a -dev package'; exit 1; fi
        for p in chauffeur gridsweep planesweep; do
            echo | \$p 2>/dev/null | cmp - tests/transcripts/\$p.txt || { echo \"FAILED: \$p's transcript\"; exit 1; }
        done
        [ \"\$(pursuit --version)\" = 'pursuit $version' ] || { echo 'FAILED: pursuit --version'; exit 1; }
        # With a display named, the window's module loads and tries it.
        echo | DISPLAY=:99 gridsweep 2>&1 >/dev/null | grep -q 'could not connect to display' ||
            { echo 'FAILED: the window module did not load'; exit 1; }
        DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq pursuit >/dev/null
        left=\$(ls -d /usr/bin/chauffeur /usr/bin/gridsweep /usr/bin/planesweep /usr/bin/pursuit /usr/lib/pursuit /usr/share/doc/pursuit /usr/share/man/man1/pursuit.1.gz 2>/dev/null || true)
        [ -z \"\$left\" ] || { echo \"FAILED: left after remove: \$left\"; exit 1; }
        ! dpkg -s pursuit >/dev/null 2>&1 || { echo 'FAILED: still installed'; exit 1; }
        echo 'installed, ran and removed'"
    # The Python packages are for the Python they were built with, Debian 12's.
    if [ "$suite" = bookworm ]; then
        wheel=pursuit-$version-cp311-cp311-linux_x86_64.whl pydeb=python3-pursuit_${version}_amd64.deb
        FRESH_DEBIAN_SUITE=$suite "$fresh" run "$work/a" "
            set -e
            /usr/lib/apt/apt-helper download-file $address/$wheel /tmp/$wheel >/dev/null
            /usr/lib/apt/apt-helper download-file $address/$pydeb /tmp/$pydeb >/dev/null
            apt-get update -qq
            dpkg-query -W -f='\${Package}\n' | sort >/tmp/before
            used=\$(df -k --output=used / | tail -1)
            DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends python3-venv python3-numpy libnlopt0 >/dev/null
            python3 -m venv --system-site-packages /tmp/env
            /tmp/env/bin/pip install -q --no-index /tmp/$wheel
            sl1=\$(cd /tmp && /tmp/env/bin/python -c 'import pursuit; print(pursuit.run(\"gridsweep\").sl1)')
            [ \"\$sl1\" = 217.38632 ] || { echo \"FAILED: the wheel's sl1 is \$sl1\"; exit 1; }
            rm -rf /tmp/env
            DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends /tmp/$pydeb >/dev/null
            sl1=\$(cd /tmp && python3 -c 'import pursuit; print(pursuit.run(\"gridsweep\").sl1)')
            [ \"\$sl1\" = 217.38632 ] || { echo \"FAILED: python3-pursuit's sl1 is \$sl1\"; exit 1; }
            added=\$(comm -13 /tmp/before <(dpkg-query -W -f='\${Package}\n' | sort))
            if grep -E -- '-dev\$|^(gcc|g\+\+|cpp|clang|binutils)' <<<\"\$added\"; then echo 'FAILED: a compiler or a -dev package'; exit 1; fi
            echo \"python: the wheel and python3-pursuit installed with \$(wc -l <<<\"\$added\") packages, \$(( \$(df -k --output=used / | tail -1) - used )) KB, no compiler\"
            DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq python3-pursuit >/dev/null
            [ ! -e /usr/lib/python3/dist-packages/pursuit ] || { echo 'FAILED: left after remove'; exit 1; }"
    fi
    ;;
*)
    fail "no test named $what"
    ;;
esac
