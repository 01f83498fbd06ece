#!/bin/bash
# A sweep across two hosts that loses one: two network namespaces joined by
# a veth pair stand for a head host (mpirun, ranks 0 and 1) and a second host
# (ranks 2 and 3, its host name lost-host), mpirun reaching the second through
# an ssh stand-in that runs its daemon there. Once the .partial holds rows 0
# to 9, with every point from 10 on held for good (a test hook) so that the
# sweep cannot end first, the second host's link is taken down. Wanted: within
# the rank timeout, a line that names a rank of lost-host, status 1, the
# .partial whole, and --resume ending with the bytes of one thread.
# The head's TCP gives up on a silent peer after 3 retries (Linux's default,
# 15, takes about 15 minutes), so that mpirun itself ends once the sweep has
# stopped. Needs root and iproute2 (status 77, skipped, without); removes its
# namespaces, and every process left in them, whatever happens. Everything
# runs in a namespace through nsenter, which enters its network alone: ip's
# own ways in (ip -n, ip netns exec) also remount /sys, which a chroot's root
# refuses.
# Usage: lost_host_test.sh PURSUIT MPIRUN
set -euo pipefail
pursuit=$(realpath "$1") mpirun=$2
[ "$(id -u)" -eq 0 ] || { echo "skipped: needs root for network namespaces"; exit 77; }
command -v ip >/dev/null || { echo "skipped: needs ip (iproute2)"; exit 77; }

head=pursuit-head-$$ lost=pursuit-lost-$$
work=$(mktemp -d)
# ip mounts /run/netns on itself when it first makes a namespace there; a
# mount the test made is taken away again once no namespace is left in it.
mounted_before=0
mountpoint -q /run/netns 2>/dev/null && mounted_before=1
cleanup() {
    for ns in "$head" "$lost"; do
        ip netns pids "$ns" 2>/dev/null | xargs -r kill -9 2>/dev/null || true
        ip netns del "$ns" 2>/dev/null || true
    done
    if [ "$mounted_before" -eq 0 ] && [ -z "$(ls -A /run/netns 2>/dev/null)" ]; then
        umount /run/netns 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
ip netns add "$head"
ip netns add "$lost" || { echo "skipped: cannot make network namespaces here"; exit 77; }
inside() { local ns=$1; shift; nsenter --net="/run/netns/$ns" "$@"; }
ip link add "ph$$" netns "$head" type veth peer name "pl$$" netns "$lost"
inside "$head" ip addr add 10.99.0.1/24 dev "ph$$"
inside "$lost" ip addr add 10.99.0.2/24 dev "pl$$"
for ns in "$head" "$lost"; do inside "$ns" ip link set lo up; done
inside "$head" ip link set "ph$$" up
inside "$lost" ip link set "pl$$" up
inside "$head" sh -c 'echo 3 >/proc/sys/net/ipv4/tcp_retries2'

# The ssh stand-in: mpirun calls it as ssh [options] HOST COMMAND.
cat >"$work/ssh" <<SSH
#!/bin/sh
while [ "\${1#-}" != "\$1" ]; do shift; done
host=\$1; shift
[ "\$host" = 10.99.0.2 ] || exec /bin/sh -c "\$*"
exec nsenter --net=/run/netns/$lost unshare --uts /bin/sh -c "hostname lost-host; \$*"
SSH
chmod +x "$work/ssh"
printf '10.99.0.1 slots=2\n10.99.0.2 slots=2\n' >"$work/hosts"

sweep=(sweep gridsweep --vary px2=-3:3:400 --nmax 3)
"$pursuit" "${sweep[@]}" --jobs 1 --out "$work/expected.csv"

cd "$work"
export HWLOC_COMPONENTS=-gl PURSUIT_TEST_HOLD_POINT=10-
root=()
[ "$(id -u)" -ne 0 ] || root=(--allow-run-as-root)
inside "$head" timeout 120 "$mpirun" "${root[@]}" --oversubscribe -np 4 --hostfile hosts \
    --mca plm_rsh_agent "$work/ssh" --mca btl tcp,self,vader \
    --mca btl_tcp_if_include 10.99.0.0/24 --mca oob_tcp_if_include 10.99.0.0/24 \
    -x HWLOC_COMPONENTS -x PURSUIT_TEST_HOLD_POINT \
    "$pursuit" "${sweep[@]}" --out s.csv --rank-timeout 3 >out.txt 2>err.txt &
run=$!
rows() { [ -f s.csv.partial ] && echo $(($(wc -l <s.csv.partial) - 1)) || echo 0; }
for _ in $(seq 600); do
    [ "$(rows)" -lt 10 ] && kill -0 $run 2>/dev/null || break
    sleep 0.1
done
[ "$(rows)" -eq 10 ] || { echo "FAILED: the .partial never held its 10 rows"; cat err.txt; exit 1; }
inside "$lost" ip link set "pl$$" down
status=0
wait "$run" || status=$?
unset PURSUIT_TEST_HOLD_POINT

failed=0
if [ "$status" -ne 1 ]; then
    echo "FAILED: status $status, wanted 1"
    failed=1
fi
if ! grep -Eq "^pursuit: rank [23] on lost-host has said nothing for [0-9]+ s \(--rank-timeout\): --resume continues s.csv.partial$" err.txt; then
    echo "FAILED: no line that names a rank of lost-host"
    failed=1
fi
if [ "$(rows)" -ne 10 ]; then
    echo "FAILED: the .partial holds $(rows) rows, wanted 10"
    failed=1
fi
"$pursuit" "${sweep[@]}" --jobs 2 --out s.csv --resume
if ! cmp -s s.csv expected.csv; then
    echo "FAILED: the resumed sweep differs from one thread's"
    failed=1
fi
[ "$failed" -eq 0 ] || { echo "--- standard error:"; cat err.txt; exit 1; }
echo "passed: $(grep '^pursuit: rank' err.txt)"
