#!/bin/bash
# Records what the real apt-get writes when the installer window's command
# meets each failure, in a Debian 12 root made with debootstrap:
#   record.sh ROOT [CASE...]
# ROOT needs locales with en_US.UTF-8 and ja_JP.UTF-8 generated, proc, sys
# and dev mounted, a working sources.list and `apt-get update` run once
# (README.md beside this script). Run as root on the host. Each case writes
# <case>.<lang>.out (standard output), <case>.<lang>.err (standard error)
# and <case>.<lang>.status (the exit status) into this folder; the streams
# go straight to files, so nothing is a terminal and every CR stays.
set -euo pipefail
ROOT=$(realpath "$1")
shift
OUT=$(cd "$(dirname "$0")" && pwd)
CASES=("$@")
[ ${#CASES[@]} -gt 0 ] || CASES=(installed already-installed full-disk full-disk-pkexec no-room
  no-network no-route no-route-ipv6 unreachable-route refused unreachable-host timed-out
  apt-timeout missing-dependency damaged downgrade lock-waited lock-pkexec plan plan-installed
  plan-upgrade plan-new)
# The archive's host, as the root's sources.list names it.
ARCHIVE_HOST=${ARCHIVE_HOST:-deb.debian.org}
PK=$ROOT/pk
PATH_IN=/usr/sbin:/usr/bin:/sbin:/bin
# The window's command as root, and as pkexec runs it (without the front end,
# and without apt-get's own wait for the lock, which the window's user could
# not end).
AS_ROOT=(/usr/bin/setsid /usr/bin/env DEBIAN_FRONTEND=noninteractive apt-get)
AS_PKEXEC=(/usr/bin/setsid /usr/bin/apt-get)
OPTIONS=(install --yes -o APT::Status-Fd=1 -o DPkg::Lock::Timeout=300)

# A package ($3, else "velmora") of version $5 (else 1.00) that lays out a
# file of 1 MiB that does not compress where the real one has its window,
# depending on $2, into $PK/$1/<name>_<version>_amd64.deb; with $4, its
# script before unpacking sleeps that many seconds.
make_package() {
  local dir=$PK/$1 name=${3:-velmora} version=${5:-1.00} tree
  tree=$(mktemp -d)
  mkdir -p "$tree/DEBIAN" "$tree/usr/libexec/$name" "$tree/usr/share/doc/$name" "$dir"
  head -c 1048576 /dev/urandom > "$tree/usr/libexec/$name/FennickInstaller"
  echo "test package" > "$tree/usr/share/doc/$name/copyright"
  {
    echo "Package: $name"
    echo "Version: $version"
    echo "Architecture: amd64"
    echo "Maintainer: Test <test@example.org>"
    echo "Installed-Size: $(du -sk --exclude=DEBIAN "$tree" | cut -f1)"
    [ -n "$2" ] && echo "Depends: $2"
    echo "Description: test package"
  } > "$tree/DEBIAN/control"
  if [ -n "${4:-}" ]; then
    printf '#!/bin/sh\nsleep %s\n' "$4" > "$tree/DEBIAN/preinst"
    chmod 755 "$tree/DEBIAN/preinst"
  fi
  dpkg-deb --root-owner-group -b "$tree" "$dir/${name}_${version}_amd64.deb" > /dev/null
  rm -rf "$tree"
}

in_root() { env -i PATH=$PATH_IN LANG=C chroot "$ROOT" "$@"; }

# The root's /etc/hosts for a run ($1, one address a line for the archive's
# host) and back again (the root had none).
hosts=$ROOT/etc/hosts
set_hosts() {
  if [ -e "$hosts" ]; then cp -p "$hosts" "$hosts.recording"; fi
  for address in $1; do echo "$address $ARCHIVE_HOST"; done >> "$hosts"
}
restore_hosts() {
  rm "$hosts"
  if [ -e "$hosts.recording" ]; then mv "$hosts.recording" "$hosts"; fi
}

# The commands that make a new network namespace ready before the run:
# loopback up; a link (v0, 10.86.0.1/24) to a neighbour (v1) that answers
# nothing, with the default route through 10.86.0.2 on it.
LOOPBACK='ip link set lo up'
LINK="$LOOPBACK; ip link add v0 type veth peer name v1; ip addr add 10.86.0.1/24 dev v0
  ip link set v0 up; ip link set v1 up
  ip neigh add 10.86.0.2 lladdr 02:00:00:00:00:02 dev v0 nud permanent
  ip route add default via 10.86.0.2 dev v0"

reset_root() {
  in_root dpkg --purge velmora velmora-other > /dev/null 2>&1 || true
  in_root apt-get clean
}

# record CASE LANG PACKAGE [prefix...] -- the window's command, recorded.
record() {
  local name=$1 lang=$2 package=$3 tag
  shift 3
  tag=${lang%%_*}
  [ "$tag" = en ] || tag=ja
  local command=("${AS_ROOT[@]}")
  local options=("${OPTIONS[@]}")
  case $name in
    *-pkexec)
      command=("${AS_PKEXEC[@]}")
      options=("${OPTIONS[@]/%Timeout=300/Timeout=0}")
      ;;
  esac
  set +e
  env -i PATH=$PATH_IN LANG="$lang" "$@" chroot "$ROOT" "${command[@]}" "${options[@]}" \
    "$package" > "$OUT/$name.$tag.out" 2> "$OUT/$name.$tag.err" < /dev/null
  echo $? > "$OUT/$name.$tag.status"
  set -e
}

make_package plain ""
make_package missing "libvelmora-extra1 (>= 2)"
make_package qt "libqt6widgets6"
make_package other "" velmora-other 15
make_package upgrade "" velmora "" 1.01
make_package older "" velmora "" 0.99
mkdir -p "$PK/damaged"
deb=$PK/plain/velmora_1.00_amd64.deb
head -c $(($(stat -c %s "$deb") / 2)) "$deb" > "$PK/damaged/velmora_1.00_amd64.deb"

for name in "${CASES[@]}"; do
  for lang in en_US.UTF-8 ja_JP.UTF-8; do
    reset_root
    case $name in
      installed) record $name $lang /pk/plain/velmora_1.00_amd64.deb ;;
      already-installed)
        in_root apt-get install --yes /pk/plain/velmora_1.00_amd64.deb > /dev/null 2>&1
        record $name $lang /pk/plain/velmora_1.00_amd64.deb
        ;;
      full-disk | full-disk-pkexec)
        # Room for a quarter of the window's file where it installs.
        mkdir -p "$ROOT/usr/libexec/velmora"
        mount -t tmpfs -o size=256k tmpfs "$ROOT/usr/libexec/velmora"
        record $name $lang /pk/plain/velmora_1.00_amd64.deb
        umount "$ROOT/usr/libexec/velmora"
        ;;
      no-room)
        # No room for the dependencies' downloads.
        mount -t tmpfs -o size=64k tmpfs "$ROOT/var/cache/apt/archives"
        mkdir -p "$ROOT/var/cache/apt/archives/partial"
        record $name $lang /pk/qt/velmora_1.00_amd64.deb
        umount "$ROOT/var/cache/apt/archives"
        ;;
      no-network)
        # The dependencies must be fetched, without a network.
        record $name $lang /pk/qt/velmora_1.00_amd64.deb unshare -n
        ;;
      missing-dependency) record $name $lang /pk/missing/velmora_1.00_amd64.deb ;;
      damaged) record $name $lang /pk/damaged/velmora_1.00_amd64.deb ;;
      no-route | no-route-ipv6 | unreachable-route | refused | unreachable-host | timed-out | \
        apt-timeout)
        # The dependencies must be fetched; the archive's name resolves (from
        # /etc/hosts, as a local name cache would answer it) but the
        # connection fails. no-route: no network at all, so that connect()
        # fails at once with ENETUNREACH; no-route-ipv6: the same with an
        # IPv6 address first (2001:db8::80), which fails with EADDRNOTAVAIL;
        # unreachable-route: a route that rejects it (EHOSTUNREACH at once);
        # refused: the name gives this computer, where nothing listens
        # (ECONNREFUSED); unreachable-host: an address on the link that no
        # host answers (EHOSTUNREACH after the neighbour's wait); timed-out:
        # the link drops what is sent, and the system gives up before
        # apt-get's own wait of 30 s (two tries, ETIMEDOUT after 7 s);
        # apt-timeout: the same with the system's count of tries, so that
        # apt-get's wait ends first.
        address=$(getent ahostsv4 "$ARCHIVE_HOST" | awk 'NR == 1 { print $1 }')
        [ -n "$address" ] || { echo "record.sh: $ARCHIVE_HOST does not resolve" >&2; exit 1; }
        setup=
        case $name in
          no-route-ipv6) address="2001:db8::80 $address" ;;
          unreachable-route) setup="$LOOPBACK; ip route add unreachable default" ;;
          refused)
            setup=$LOOPBACK
            address=127.0.0.1
            ;;
          unreachable-host)
            setup=$LINK
            address=10.86.0.3
            ;;
          timed-out) setup="$LINK; sysctl -qw net.ipv4.tcp_syn_retries=2" ;;
          apt-timeout) setup=$LINK ;;
        esac
        network=(unshare -n)
        [ -z "$setup" ] || network+=(sh -c "$setup; exec \"\$@\"" sh)
        set_hosts "$address"
        record $name $lang /pk/qt/velmora_1.00_amd64.deb "${network[@]}"
        restore_hosts
        ;;
      downgrade)
        # 0.99 over 1.00.
        in_root apt-get install --yes /pk/plain/velmora_1.00_amd64.deb > /dev/null 2>&1
        record $name $lang /pk/older/velmora_0.99_amd64.deb
        ;;
      plan | plan-installed | plan-upgrade | plan-new)
        # The window's trial run before the start, as its own user, in the
        # C locale: output only, the same in both languages. plan: the
        # package of no-room; plan-new: the plain package, not installed;
        # plan-installed: the same, installed before; plan-upgrade: 1.01 of
        # the same size over 1.00.
        [ $lang = ja_JP.UTF-8 ] && continue
        package=/pk/plain/velmora_1.00_amd64.deb
        case $name in
          plan) package=/pk/qt/velmora_1.00_amd64.deb ;;
          plan-upgrade) package=/pk/upgrade/velmora_1.01_amd64.deb ;;
        esac
        if [ $name = plan-installed ] || [ $name = plan-upgrade ]; then
          in_root apt-get install --yes /pk/plain/velmora_1.00_amd64.deb > /dev/null 2>&1
        fi
        env -i PATH=$PATH_IN LC_ALL=C chroot --userspec=nobody:nogroup "$ROOT" apt-get install \
          --print-uris --yes $package > "$OUT/$name.C.out" < /dev/null
        ;;
      lock-waited | lock-timeout | lock-pkexec)
        # Another apt-get holds the package system while a package's script
        # runs (15 s, or longer than the wait for lock-timeout).
        seconds=15
        [ $name = lock-timeout ] && seconds=320
        make_package other "" velmora-other $seconds
        in_root apt-get install --yes /pk/other/velmora-other_1.00_amd64.deb > /dev/null 2>&1 &
        holder=$!
        sleep 3
        record $name $lang /pk/plain/velmora_1.00_amd64.deb
        wait $holder || true
        ;;
    esac
  done
done
reset_root
