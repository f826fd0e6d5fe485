#!/usr/bin/env bash
# The README's set-up on a machine that has nothing but a minimal Debian 12: a root made with
# `debootstrap --variant=minbase` from this machine's own Debian mirror, the checkout copied into
# it (tracked files only, no build folders), and there, as root and without a display:
#   tools/demo.sh    installs, builds and takes the picture of the demo's window (demo-screen.png)
#   tools/test.sh    installs, builds and runs every test
# and then `tools/test.sh MODE` for each MODE given, on that checkout and build, in a layer over
# the root that is thrown away afterwards (so that CI builds the default configuration once,
# for the readers and docs modes too):
#   tools/test-fresh.sh [MODE...]      e.g. tools/test-fresh.sh readers docs
# Called by tools/test.sh fresh (needs root, for debootstrap, mount and chroot).
#
# The root is kept between runs in $PLUME_FRESH_CACHE (default /var/cache/plumechart-fresh), in
# a folder named by a hash of tools/setup.sh and of the way the root is made: a change to either
# starts from a new minimal root, so every package set-up installs is installed there once from
# nothing; later runs find the packages in place and skip the downloads. Folders of older
# hashes are removed. PLUME_JOBS limits the parallel build and test jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
checkout=$PWD
jobs=${PLUME_JOBS:-$(nproc)}
suite=bookworm
cache=${PLUME_FRESH_CACHE:-/var/cache/plumechart-fresh}

for mode in "$@"; do
  case "$mode" in
    default | sanitize | thread | fuzz | package | readers | docs) ;;
    *)
      echo "tools/test-fresh.sh: no such mode to run in the root: $mode" >&2
      exit 2
      ;;
  esac
done

if [ "$(id -u)" -ne 0 ]; then
  echo "tools/test.sh fresh makes a Debian root with debootstrap and chroot: run it as root" >&2
  exit 1
fi

# This machine's Debian sources of the suite and its updates: "URI SUITE" lines, from the
# one-line lists and the deb822 .sources files.
debian_sources() {
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -r "$f" ] || continue
    # deb [options] URI SUITE COMPONENTS...
    sed -e 's/#.*//' -e 's/\[[^]]*\]//' "$f" | awk '$1 == "deb" { print $2, $3 }'
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -r "$f" ] || continue
    awk 'BEGIN { RS = ""; FS = "\n" }
      {
        types = uris = suites = ""; enabled = "yes"
        for (i = 1; i <= NF; ++i) {
          line = $i
          if (line ~ /^#/) continue
          key = tolower(substr(line, 1, index(line, ":") - 1))
          value = substr(line, index(line, ":") + 1)
          if (key == "types") types = value
          else if (key == "uris") uris = value
          else if (key == "suites") suites = value
          else if (key == "enabled") enabled = value
        }
        if (types !~ /(^|[ \t])deb([ \t]|$)/ || enabled ~ /no/) next
        n = split(uris, u, /[ \t]+/); m = split(suites, s, /[ \t]+/)
        for (a = 1; a <= n; ++a) for (b = 1; b <= m; ++b) if (u[a] != "" && s[b] != "") print u[a], s[b]
      }' "$f"
  done
}
mapfile -t sources < <(debian_sources | awk -v suite="$suite" \
  '$2 == suite || $2 == suite "-updates" || $2 == suite "-security"' | sort -u)
mirror=$(printf '%s\n' "${sources[@]}" | awk -v suite="$suite" '$2 == suite { print $1; exit }')
if [ -z "$mirror" ]; then
  echo "no Debian $suite mirror in /etc/apt/sources.list or /etc/apt/sources.list.d/" >&2
  exit 1
fi

recipe="debootstrap --variant=minbase $suite $mirror; sources: ${sources[*]}"
key=$( (echo "$recipe" && cat tools/setup.sh) | sha256sum | cut -c1-16)
dir=$cache/$key
root=$dir/root
# A run that was killed may have left its mounts behind: none of them may be walked into.
unmount_under() {  # unmount_under DIR
  local target
  findmnt -rn -o TARGET | awk -v dir="$1/" 'index($0, dir) == 1' | sort -r |
    while read -r target; do umount -l "$target" || true; done
}
mkdir -p "$cache"
for old in "$cache"/*; do
  if [ -d "$old" ] && [ "$old" != "$dir" ]; then
    echo "== removing the fresh root of older set-up scripts: $old"
    unmount_under "$old"
    rm -rf --one-file-system "$old"
  fi
done

if [ ! -e "$dir/debootstrapped" ]; then
  echo "== a minimal Debian $suite root from $mirror in $root"
  unmount_under "$dir"
  rm -rf --one-file-system "$dir"
  mkdir -p "$dir"
  debootstrap --variant=minbase "$suite" "$root" "$mirror" >"$dir/debootstrap.log" 2>&1 || {
    tail -n 30 "$dir/debootstrap.log" >&2
    exit 1
  }
  for source in "${sources[@]}"; do
    echo "deb $source main"
  done >"$root/etc/apt/sources.list"
  # As in any container: packages do not start services while they are installed.
  printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
  chmod +x "$root/usr/sbin/policy-rc.d"
  touch "$dir/debootstrapped"
fi

# Everything mounted below is unmounted again, in reverse order, however the run ends.
mounted=()
cleanup() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; --i)); do
    umount -l "${mounted[i]}" 2>/dev/null || true
  done
  rm -rf --one-file-system "$root/root/plumechart" "$dir/layer" "$dir/layer-work" "$dir/merged"
}
trap cleanup EXIT
mount_at() {  # mount_at TARGET MOUNT-ARGUMENTS...
  local target=$1
  shift
  mkdir -p "$target"
  mount "$@" "$target"
  mounted+=("$target")
}
# What a program in a root needs of the system: ROOT/proc, /sys, /dev and fresh /dev/shm, /tmp.
mount_system() {  # mount_system ROOT
  mount_at "$1/proc" -t proc proc
  mount_at "$1/sys" -t sysfs sysfs
  mount_at "$1/dev" --bind /dev
  mount_at "$1/dev/pts" --bind /dev/pts
  mount_at "$1/dev/shm" -t tmpfs -o mode=1777 shm
  mount_at "$1/tmp" -t tmpfs -o mode=1777 tmp
}
unmount_under "$dir"
mount_system "$root"
cp -L /etc/resolv.conf "$root/etc/resolv.conf"

echo "== the checkout's tracked files into the root"
rm -rf --one-file-system "$root/root/plumechart"
mkdir -p "$root/root/plumechart"
git -C "$checkout" ls-files -z --cached | (cd "$checkout" && tar --null -T - --ignore-failed-read -cf - 2>/dev/null) |
  tar -xf - -C "$root/root/plumechart"

# A login's environment, without a display and without this machine's settings.
in_root() {  # in_root COMMAND [ROOT]
  env -i HOME=/root USER=root LOGNAME=root SHELL=/bin/bash TERM=dumb \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin PLUME_JOBS="$jobs" \
    chroot "${2:-$root}" /bin/bash -c "cd /root/plumechart && $1"
}
echo "== tools/demo.sh in the root"
start=$SECONDS
in_root "tools/demo.sh"
cp "$root/root/plumechart/demo-screen.png" "$dir/demo-screen.png"
echo "demo: $((SECONDS - start)) s, its window: $dir/demo-screen.png"
echo "== tools/test.sh in the root"
start=$SECONDS
in_root "tools/test.sh"
echo "tests: $((SECONDS - start)) s"
echo "== the README's set-up passed on a minimal Debian $suite"
[ $# -gt 0 ] || exit 0

# The other modes build on the same checkout and build, in a layer over the root that is
# thrown away afterwards: what they install (LibreOffice, Doxygen, ...) never reaches the kept
# root, so the README's set-up always runs on nothing but what it installs itself. Their
# downloaded packages are kept beside the root for the next run.
layer=$dir/layer
merged=$dir/merged
rm -rf --one-file-system "$layer" "$dir/layer-work" "$merged"
mkdir -p "$layer" "$dir/layer-work" "$dir/packages/partial"
mount_at "$merged" -t overlay overlay \
  -o "lowerdir=$root,upperdir=$layer,workdir=$dir/layer-work"
mount_system "$merged"
mount_at "$merged/var/cache/apt/archives" --bind "$dir/packages"
for mode in "$@"; do
  echo "== tools/test.sh $mode in the root, over the README's build"
  start=$SECONDS
  in_root "tools/test.sh $mode" "$merged"
  echo "$mode: $((SECONDS - start)) s"
done
