#!/usr/bin/env bash
# Runs the README's set-up commands on a fresh, minimal Debian 12, so a package
# that only this machine happens to have cannot hide from them:
#   1. a minbase Debian 12 from debootstrap (kept in a cache as a tarball; every
#      check starts from a fresh copy of it, so earlier installs hide nothing),
#   2. the repository as committed (HEAD of this checkout; uncommitted changes
#      are not checked) cloned into it,
#   3. ./scripts/run.sh until the web controller answers, then Zentrel stopped,
#   4. ./scripts/package.sh, still with only the first package set installed,
#   5. ./scripts/test.sh.
# Needs root (debootstrap, chroot, mounts) and the network; takes long.
#   scripts/check-fresh-machine.sh [--cpus N] [--keep]
#     --cpus N  lets the fresh system use only N processors (build jobs follow)
#     --keep    leaves the fresh system's folder in place after the check
# Environment: ZENTREL_FRESH_CACHE (cache folder, default
# ${XDG_CACHE_HOME:-~/.cache}/zentrel-fresh-machine), ZENTREL_FRESH_MIRROR
# (Debian mirror, default http://deb.debian.org/debian), ZENTREL_FRESH_START_TIMEOUT
# (seconds for run.sh's build and start, default 1200).
set -euo pipefail

cpus=""
keep=false
while [ "$#" -gt 0 ]; do
  case "$1" in
    --cpus) cpus="${2:-}"; shift 2 || shift ;;
    --keep) keep=true; shift ;;
    *) echo "usage: $0 [--cpus N] [--keep]" >&2; exit 2 ;;
  esac
done

case "$cpus" in
  "" | [1-9] | [1-9][0-9] | [1-9][0-9][0-9]) ;;
  *) echo "--cpus needs a number of processors" >&2; exit 2 ;;
esac

repo="$(cd "$(dirname "$0")/.." && pwd)"
cache="${ZENTREL_FRESH_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/zentrel-fresh-machine}"
mirror="${ZENTREL_FRESH_MIRROR:-http://deb.debian.org/debian}"
start_timeout="${ZENTREL_FRESH_START_TIMEOUT:-1200}"
base="$cache/bookworm-minbase.tar.gz"

if [ "$(id -u)" -ne 0 ]; then
  echo "$0 needs root (debootstrap, chroot and mounts): run it with sudo." >&2
  exit 2
fi
for tool in debootstrap git curl flock taskset; do
  command -v "$tool" >/dev/null || { echo "$0 needs $tool: apt-get install $tool" >&2; exit 2; }
done

head="$(git -C "$repo" rev-parse HEAD)"
mkdir -p "$cache"
cache="$(realpath "$cache")"
# One check at a time per cache: they would share the base being made.
exec 9>"$cache/lock"
flock -n 9 || { echo "Another check is running on $cache" >&2; exit 2; }

say() { printf '[%s] %s\n' "$(date -u +%H:%M:%S)" "$*"; }

# Every mount of the fresh system, so the trap can undo them in reverse order.
mounts=()
root=""
zentrel_pid=""

# Mount points at or below $1, deepest first.
mounts_below() {
  awk -v t="$1" '$5 == t || index($5, t "/") == 1 { print $5 }' /proc/self/mountinfo | sort -r
}

# Ours in reverse order, then whatever else is left below the fresh system
# (debootstrap's own, after a failure).
unmount_all() {
  local i point
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
    umount -R "${mounts[i]}" 2>/dev/null || umount -R -l "${mounts[i]}" 2>/dev/null || true
  done
  mounts=()
  if [ -n "$root" ]; then
    for point in $(mounts_below "$root"); do umount -l "$point" 2>/dev/null || true; done
  fi
}

# Removes a fresh system's folder, never crossing into anything still mounted.
remove_system() {
  if [ -n "$(mounts_below "$1")" ]; then
    echo "Not removing $1: something is still mounted below it." >&2
    return 1
  fi
  rm -rf --one-file-system "$1"
}

cleanup() {
  local status=$?
  if [ -n "$zentrel_pid" ] && kill -0 "$zentrel_pid" 2>/dev/null; then
    kill -KILL -- "-$zentrel_pid" 2>/dev/null || true
    wait "$zentrel_pid" 2>/dev/null || true
  fi
  if [ -n "$root" ]; then
    # Whatever a step left running inside keeps the mounts busy.
    local pid
    for pid in $(ls /proc | grep -E '^[0-9]+$'); do
      [ "$(readlink "/proc/$pid/root" 2>/dev/null)" = "$root" ] && kill -KILL "$pid" 2>/dev/null || true
    done
    sleep 1
  fi
  unmount_all
  if [ -n "$root" ] && ! $keep; then
    remove_system "$root" || true
  elif [ -n "$root" ]; then
    echo "Kept the fresh system in $root"
  fi
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

mount_system() {
  local dir="$1"
  mount -t proc proc "$dir/proc"; mounts+=("$dir/proc")
  mount --rbind /sys "$dir/sys"; mount --make-rslave "$dir/sys"; mounts+=("$dir/sys")
  mount --rbind /dev "$dir/dev"; mount --make-rslave "$dir/dev"; mounts+=("$dir/dev")
  cp -L /etc/resolv.conf "$dir/etc/resolv.conf"
}

# The fresh system uses this machine's network, so it trusts what this machine
# trusts locally (a proxy's certificate authority, say) and takes its proxy.
local_cas=false
if compgen -G "/usr/local/share/ca-certificates/*.crt" >/dev/null; then local_cas=true; fi
network_environment=()
for name in http_proxy https_proxy no_proxy HTTP_PROXY HTTPS_PROXY NO_PROXY; do
  if [ -n "${!name:-}" ]; then network_environment+=("$name=${!name}"); fi
done
if $local_cas; then
  # Node.js reads its own list unless told: npm goes through the same network.
  network_environment+=(NODE_EXTRA_CA_CERTS=/etc/ssl/certs/ca-certificates.crt)
fi

share_network_trust() {
  if $local_cas; then
    mkdir -p "$root/usr/local/share/ca-certificates"
    cp -L /usr/local/share/ca-certificates/*.crt "$root/usr/local/share/ca-certificates/"
    in_fresh update-ca-certificates >/dev/null 2>&1
  fi
}

# The command line that runs a command inside the fresh system as root, with a
# clean environment and no display, as on a new machine (in $fresh).
fresh_command() {
  fresh=()
  if [ -n "$cpus" ]; then fresh=(taskset -c "$cpu_list"); fi
  fresh+=(chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "${network_environment[@]}")
}
in_fresh() { fresh_command; "${fresh[@]}" "$@"; }

# A long step in the fresh system, waited for in the background so that an
# interrupt reaches the trap at once, not when the step is over.
run_step() {
  local log="$1"
  shift
  in_fresh "$@" >"$log" 2>&1 &
  wait $!
}

# The first $cpus of the processors this script may run on.
cpu_list=""
if [ -n "$cpus" ]; then
  cpu_list="$(taskset -pc $$ | sed 's/.*: //' | tr ',' '\n' |
    awk -F- -v n="$cpus" '{ last = NF > 1 ? $2 : $1; for (c = $1; c <= last && n > 0; c++) { printf "%s%d", sep, c; sep = ","; n-- } }')"
fi

seconds_since() { echo $(($(date +%s) - $1)); }

# Left by a check that was killed (the lock says none is running).
for stale in "$cache"/bootstrap.* "$cache"/check.*; do
  [ -d "$stale" ] && { remove_system "$stale" || exit 1; }
done

if [ ! -f "$base" ]; then
  say "Bootstrapping a minimal Debian 12 into the cache ($cache)"
  started=$(date +%s)
  root="$(realpath "$(mktemp -d "$cache/bootstrap.XXXXXX")")"
  debootstrap --variant=minbase bookworm "$root" "$mirror" >"$cache/debootstrap.log" 2>&1 \
    || { echo "debootstrap failed; see $cache/debootstrap.log" >&2; exit 1; }
  cat >"$root/etc/apt/sources.list" <<EOF
deb $mirror bookworm main
deb $mirror bookworm-updates main
deb http://deb.debian.org/debian-security bookworm-security main
EOF
  # No service may start inside the chroot while packages are installed.
  printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
  chmod 755 "$root/usr/sbin/policy-rc.d"
  mount_system "$root"
  # What a user needs before the README: git to clone, certificates for https.
  in_fresh apt-get update -q >>"$cache/debootstrap.log" 2>&1
  in_fresh env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
    git ca-certificates >>"$cache/debootstrap.log" 2>&1
  in_fresh apt-get clean
  unmount_all
  rm -f "$root/etc/resolv.conf"
  tar --numeric-owner -C "$root" -czf "$base.part" .
  mv "$base.part" "$base"
  remove_system "$root"
  root=""
  say "debootstrap and base: $(seconds_since "$started") s"
fi

root="$(realpath "$(mktemp -d "$cache/check.XXXXXX")")"
chmod 755 "$root"
logs="$cache/logs/$(date -u +%Y%m%dT%H%M%SZ)"
mkdir -p "$logs"
say "Fresh copy of the base in $root (logs in $logs)"
tar --numeric-owner -C "$root" -xzf "$base"
mount_system "$root"
share_network_trust

say "Cloning $head (HEAD of $repo, as committed)"
git clone --quiet --no-local --no-checkout "$repo" "$root/root/zentrel"
# HEAD may be on no branch: hand its commit over by a ref of its own.
git -C "$repo" push --quiet "$root/root/zentrel" "$head:refs/checked/head"
git -C "$root/root/zentrel" checkout --quiet --detach "$head"
git -C "$root/root/zentrel" remote remove origin

# A free port on this machine: the fresh system shares its network.
port="$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])' 2>/dev/null || echo 8000)"

say "./scripts/run.sh (web controller on port $port)"
started=$(date +%s)
fresh_command
# Its own process group (setsid), so the stop reaches only what it started. The
# pid ends up being Zentrel's: chroot, env and run.sh all exec the next step.
setsid "${fresh[@]}" ZENTREL_WEB_PORT="$port" bash -c 'cd /root/zentrel && exec ./scripts/run.sh' \
  >"$logs/run.log" 2>&1 &
zentrel_pid=$!
answered=false
while [ "$(seconds_since "$started")" -lt "$start_timeout" ]; do
  if curl -fs -o /dev/null --max-time 5 "http://127.0.0.1:$port/"; then answered=true; break; fi
  kill -0 "$zentrel_pid" 2>/dev/null || break
  sleep 2
done
if ! $answered; then
  echo "The web controller never answered on port $port; the end of run.sh's output:" >&2
  tail -n 40 "$logs/run.log" >&2
  exit 1
fi
say "run.sh until the controller answers: $(seconds_since "$started") s"
grep -q "offscreen" "$logs/run.log" || { echo "run.sh did not say it runs offscreen" >&2; exit 1; }

# Zentrel quits cleanly on SIGTERM; the group holds it and the chroot around it.
stop_started=$(date +%s)
kill -TERM -- "-$zentrel_pid"
while kill -0 "$zentrel_pid" 2>/dev/null && [ "$(seconds_since "$stop_started")" -lt 30 ]; do sleep 1; done
if kill -0 "$zentrel_pid" 2>/dev/null; then
  echo "Zentrel did not stop within 30 s of SIGTERM" >&2
  exit 1
fi
stopped=0
wait "$zentrel_pid" || stopped=$?
zentrel_pid=""
[ "$stopped" -eq 0 ] || { echo "Zentrel ended with status $stopped on SIGTERM" >&2; tail -n 20 "$logs/run.log" >&2; exit 1; }
say "Zentrel stopped cleanly"

say "./scripts/package.sh (only the first package set installed)"
started=$(date +%s)
run_step "$logs/package.log" bash -c 'cd /root/zentrel && ./scripts/package.sh' \
  || { echo "package.sh failed; the end of its output:" >&2; tail -n 40 "$logs/package.log" >&2; exit 1; }
ls "$root/root/zentrel"/zentrel_*.deb >/dev/null
say "package.sh: $(seconds_since "$started") s"

say "./scripts/test.sh"
started=$(date +%s)
run_step "$logs/test.log" bash -c 'cd /root/zentrel && ./scripts/test.sh' \
  || { echo "test.sh failed; the end of its output:" >&2; tail -n 60 "$logs/test.log" >&2; exit 1; }
say "test.sh: $(seconds_since "$started") s"
grep -E "tests passed|tests failed" "$logs/test.log" | tail -n 1
say "The README's set-up commands pass on a fresh Debian 12 (logs in $logs)"
