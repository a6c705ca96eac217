#!/usr/bin/env bash
# Checks a built package the way a distribution would, and prints a report
# (docs/checks/package.txt keeps the last one):
#   bash scripts/check-package.sh montavigo_*.deb [DEBIAN_12_ROOT]
# - desktop-file-validate and appstreamcli validate on the files in the package,
# - lintian on the package,
# - with a root folder (a fresh Debian 12 made by debootstrap, for example
#   debootstrap --variant=minbase bookworm /srv/deb12 http://deb.debian.org/debian),
#   apt installs the package there and montavigo-cli makes a heart of photos.
# Needs lintian, desktop-file-utils and appstream (not part of scripts/setup.sh);
# the root part runs as root (chroot).
set -uo pipefail
deb="$(realpath "$1")"
root="${2:-}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
status=0

run() {
  echo "\$ $*"
  "$@" 2>&1
  local rc=$?
  echo "(exit status $rc)"
  echo
  [ $rc -eq 0 ] || status=1
}

echo "Package checks of $(basename "$deb") on $(date -u '+%Y-%m-%d %H:%M UTC')"
echo "Host: $(. /etc/os-release; echo "$PRETTY_NAME"); lintian $(lintian --version | awk '{print $2}')," \
     "desktop-file-validate $(dpkg-query -W -f='${Version}' desktop-file-utils)," \
     "appstreamcli $(appstreamcli --version | awk '{print $NF}')"
echo
run dpkg-deb --info "$deb"
dpkg-deb -x "$deb" "$work/tree"
run desktop-file-validate "$work"/tree/usr/share/applications/*.desktop
run appstreamcli validate --no-net --explain "$work"/tree/usr/share/metainfo/*.metainfo.xml
run lintian --info --display-info "$deb"

if [ -n "$root" ]; then
  cp "$deb" "$root/tmp/"
  mount -t proc proc "$root/proc"
  trap 'umount "$root/proc"; rm -rf "$work"' EXIT
  pkg="/tmp/$(basename "$deb")"
  echo "Fresh Debian 12 root: $root ($(chroot "$root" dpkg-query -W -f='${binary:Package}\n' | wc -l) packages before)"
  echo
  # apt's per-package progress lines are left out of the report.
  echo "\$ chroot $root apt-get install -y $pkg"
  chroot "$root" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$pkg" 2>&1 |
    grep -Ev '^(Selecting|Preparing|Unpacking|Setting up|Processing|\(Reading|Get:|debconf|E: Can not write log)'
  rc=${PIPESTATUS[0]}
  echo "(exit status $rc)"
  echo
  [ "$rc" -eq 0 ] || status=1
  # Photos for the collage: the shipped backgrounds, copied to a folder of their own.
  chroot "$root" sh -c 'rm -rf /tmp/trip /tmp/x.jpg && mkdir -p /tmp/trip && cp /usr/share/montavigo/Data/Backgrounds/*.jpg /tmp/trip/'
  run chroot "$root" sh -c 'ls /tmp/trip'
  run chroot "$root" montavigo-cli --version
  run chroot "$root" sh -c 'cd /tmp && montavigo-cli create --photos /tmp/trip --shape heart --paper A4 --out x.jpg --yes'
  run chroot "$root" montavigo-cli info /tmp/x.jpg
  run chroot "$root" sh -c 'man -w montavigo-cli 2>/dev/null || ls /usr/share/man/man1/montavigo*'
fi
exit $status
