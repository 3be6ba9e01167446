#!/usr/bin/env bash
# Runs the README's test command the way a user's fresh Debian 12 machine would: in a
# minimal root made for this run, as root, from a plain clone of the checked-out commit,
# with no standard input, so that only what the project's own setup installs is there.
#   bash .ci/fresh-root.sh [SECONDS]   give up after SECONDS (default 5400)
# Needs root. The root lives in /var/tmp and goes again whatever the outcome.
set -euo pipefail

if [ "${1:-}" = --inside ]; then
  # In a mount namespace of its own (see below): no mount made here is seen outside it,
  # and all of them go with it, however the run ends.
  root=$2
  mount --bind "$root" "$root" # '/' is a mount point on a real machine
  mount -t proc proc "$root/proc"
  mount --rbind /sys "$root/sys"
  mount --rbind /dev "$root/dev" # with /dev/pts and /dev/shm
  mountpoint -q "$root/dev/pts" || mount --bind /dev/pts "$root/dev/pts"
  mountpoint -q "$root/dev/shm" || mount -t tmpfs -o mode=1777 tmpfs "$root/dev/shm"
  mount -t tmpfs -o mode=755 tmpfs "$root/run"
  # The machine's /tmp, so that xvfb-run -a sees the X displays of the machine (their lock
  # files and sockets) and picks a free one.
  mount --bind /tmp "$root/tmp"
  # A shell as a login on a fresh install has it: a UTF-8 locale (C.UTF-8, the one Debian
  # has without the locales package, where the installer would have set the user's), and
  # the machine's trusted certificates (the registries may be reached through a proxy).
  environment=(HOME=/root USER=root LOGNAME=root SHELL=/bin/bash TERM=dumb CI=true LANG=C.UTF-8
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin)
  [ ! -f "$root/usr/local/share/machine-ca-certificates.crt" ] ||
    environment+=(NODE_EXTRA_CA_CERTS=/usr/local/share/machine-ca-certificates.crt)
  exec chroot "$root" env -i "${environment[@]}" bash -c 'cd /root/quirewise && bash scripts/test.sh' </dev/null
fi

limit=${1:-5400}
[ "$(id -u)" -eq 0 ] || { echo "fresh-root.sh needs root (mmdebstrap, mounts, chroot)" >&2; exit 2; }
repo=$(cd "$(dirname "$0")/.." && pwd)
commit=$(git -C "$repo" rev-parse HEAD)
started=$SECONDS

if ! command -v mmdebstrap >/dev/null; then
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends mmdebstrap
fi

# Ends what still runs inside a root (a test's server left behind), then removes it. The
# mounts were never seen here, so the removal cannot reach the machine's own /dev or /tmp
# through them.
remove_root() {
  local work=$1 signal pid
  for signal in TERM KILL; do
    for pid in /proc/[0-9]*; do
      case "$(readlink "$pid/root" 2>/dev/null)" in
        "$work"/*) kill -"$signal" "${pid#/proc/}" 2>/dev/null || true ;;
      esac
    done
    [ "$signal" = KILL ] || sleep 2
  done
  if grep -qF " $work" /proc/self/mountinfo; then
    echo "fresh-root.sh: mounts under $work remain; $work is left in place" >&2
    return
  fi
  rm -rf --one-file-system "$work"
}

# Roots of earlier runs that were killed before they could remove theirs: their owner is
# gone (one without an owner yet may be a run that is just starting).
for old in /var/tmp/quirewise-fresh-root.*; do
  [ -d "$old" ] || continue
  owner=$(cat "$old/owner" 2>/dev/null || true)
  if [ -n "$owner" ]; then
    kill -0 "$owner" 2>/dev/null && continue
  elif [ -z "$(find "$old" -maxdepth 0 -mmin +60)" ]; then
    continue
  fi
  remove_root "$old"
done

work=$(mktemp -d /var/tmp/quirewise-fresh-root.XXXXXX)
echo $$ >"$work/owner"
root=$work/root
step=
on_exit() {
  # A step still running (the script was stopped by a signal) is ended first: timeout
  # passes the signal on to everything the step started.
  if [ -n "$step" ] && kill -0 "$step" 2>/dev/null; then
    kill -TERM "$step" 2>/dev/null || true
    wait "$step" 2>/dev/null || true
  fi
  remove_root "$work"
}
trap on_exit EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

# Runs a step within the time left, in the background so that a signal reaches the traps
# at once rather than when the step ends.
bounded() {
  local left=$((limit - (SECONDS - started)))
  [ "$left" -gt 0 ] || { echo "fresh-root.sh: no time left for $1" >&2; return 124; }
  timeout --kill-after=30 "$left" "$@" </dev/null &
  step=$!
  wait "$step"
}

echo "== A fresh minimal Debian 12 root in $root (commit $commit)"
# mmdebstrap mounts /proc and /dev in the root while it works: in a namespace of their own.
bounded unshare --mount --propagation private mmdebstrap --variant=minbase --mode=root bookworm "$root"
git clone --quiet "$repo" "$root/root/quirewise"
git -C "$root/root/quirewise" checkout --quiet --detach "$commit"
[ ! -f /etc/ssl/certs/ca-certificates.crt ] ||
  cp /etc/ssl/certs/ca-certificates.crt "$root/usr/local/share/machine-ca-certificates.crt"

echo "== bash scripts/test.sh in the fresh root, as root, CI=true, no standard input"
status=0
bounded unshare --mount --propagation private bash "$0" --inside "$root" || status=$?
echo "== The fresh root's run ended with status $status after $((SECONDS - started)) s"
exit "$status"
