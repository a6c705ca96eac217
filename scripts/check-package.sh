#!/usr/bin/env bash
# Checks the built packages the way a distribution would, and prints a report
# (docs/checks/package.txt keeps the last one):
#   bash scripts/check-package.sh [-r DEBIAN_12_ROOT] [-b BEFORE.deb] montavigo*.deb
# - desktop-file-validate and appstreamcli validate on the files in the packages,
# - lintian (-EvIL +pedantic) on each package,
# - with a root folder (a fresh Debian 12 made by debootstrap, for example
#   debootstrap --variant=minbase bookworm /srv/deb12 http://deb.debian.org/debian):
#   the installed size of the base install (montavigo and montavigo-data, with
#   apt-get install --no-install-recommends, in a copy of the root), the same
#   for BEFORE.deb when given (an earlier package to compare with), then every
#   package installed in the root itself, a heart collage made with
#   montavigo-cli, the window started by the menu entry's command, and a purge
#   that must leave nothing of ours behind.
# Needs lintian, desktop-file-utils and appstream (not part of scripts/setup.sh);
# the root part runs as root (chroot). The root is changed: use a fresh one.
set -uo pipefail
root=""
before=""
while getopts "r:b:" opt; do
  case $opt in
    r) root="$(realpath "$OPTARG")" ;;
    b) before="$(realpath "$OPTARG")" ;;
    *) echo "usage: $0 [-r ROOT] [-b BEFORE.deb] PACKAGE.deb..." >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -gt 0 ] || { echo "usage: $0 [-r ROOT] [-b BEFORE.deb] PACKAGE.deb..." >&2; exit 2; }
debs=()
for d in "$@"; do debs+=("$(realpath "$d")"); done
work="$(mktemp -d)"
mounted=()
cleanup() {
  for m in "${mounted[@]}"; do umount "$m" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
status=0

run() {
  echo "\$ $*"
  "$@" 2>&1
  local rc=$?
  echo "(exit status $rc)"
  echo
  [ $rc -eq 0 ] || status=1
}

echo "Package checks of $(for d in "${debs[@]}"; do basename "$d"; done | tr '\n' ' ')on $(date -u '+%Y-%m-%d %H:%M UTC')"
echo "Host: $(. /etc/os-release; echo "$PRETTY_NAME"); lintian $(lintian --version | awk '{print $2}')," \
     "desktop-file-validate $(dpkg-query -W -f='${Version}' desktop-file-utils)," \
     "appstreamcli $(appstreamcli --version | awk '{print $NF}')"
echo
for deb in "${debs[@]}"; do
  run dpkg-deb --info "$deb"
  run sh -c "dpkg-deb --contents '$deb' | awk '{print \$6}' | grep -v '/\$' | sed 's,^\./,/,' | head -n 40"
  dpkg-deb -x "$deb" "$work/tree"
done
run desktop-file-validate "$work"/tree/usr/share/applications/*.desktop
run appstreamcli validate --no-net --pedantic --explain "$work"/tree/usr/share/metainfo/*.metainfo.xml
run lintian -EvIL +pedantic --display-info --tag-display-limit 0 "${debs[@]}"

[ -n "$root" ] || exit $status

# Installed size in kB of every package dpkg knows in a root.
installed_kb() {
  chroot "$1" dpkg-query -W -f='${Installed-Size}\n' | awk '{s += $1} END {print s}'
}

# The base install (no recommends) in a throw-away copy of the root.
measure() {
  local label=$1; shift
  local copy="$work/measure"
  rm -rf "$copy"
  cp -a "$root" "$copy"
  local pkgs=()
  for p in "$@"; do cp "$p" "$copy/tmp/"; pkgs+=("/tmp/$(basename "$p")"); done
  local kb0 kb1
  kb0=$(installed_kb "$copy")
  chroot "$copy" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${pkgs[@]}" \
    >"$work/measure.log" 2>&1
  local rc=$?
  kb1=$(installed_kb "$copy")
  echo "$label: apt-get install --no-install-recommends $(for p in "$@"; do basename "$p"; done | tr '\n' ' ')"
  echo "  exit status $rc; $(grep -Eo '[0-9]+ newly installed' "$work/measure.log" || echo '? newly installed') packages;" \
       "installed size $((kb1 - kb0)) kB ($(( (kb1 - kb0) / 1024 )) MB)"
  [ $rc -eq 0 ] || { status=1; tail -5 "$work/measure.log"; }
  echo "$((kb1 - kb0))" >"$work/$label.kb"
  rm -rf "$copy"
}

echo "Fresh Debian 12 root: $root ($(chroot "$root" dpkg-query -W -f='${binary:Package}\n' | wc -l) packages before)"
echo
base=()
for d in "${debs[@]}"; do
  case "$(basename "$d")" in montavigo_*|montavigo-data_*) base+=("$d") ;; esac
done
[ -n "$before" ] && measure before "$before"
measure after "${base[@]}"
if [ -n "$before" ]; then
  b=$(cat "$work/before.kb"); a=$(cat "$work/after.kb")
  echo "  base install after / before: $(awk -v a="$a" -v b="$b" 'BEGIN {printf "%.2f", a / b}')"
fi
echo

mount -t proc proc "$root/proc" && mounted+=("$root/proc")
pkgs=()
for p in "${debs[@]}"; do cp "$p" "$root/tmp/"; pkgs+=("/tmp/$(basename "$p")"); done
# apt's per-package progress lines are left out of the report.
echo "\$ chroot $root apt-get install -y ${pkgs[*]}"
chroot "$root" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${pkgs[@]}" 2>&1 |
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
# The menu entry's command, as a desktop would start it (offscreen: the root has
# no display). It must still be running after ten seconds.
exec_line=$(sed -n 's/^Exec=//p' "$root"/usr/share/applications/*.desktop | head -1 | sed 's/ %[fFuU]//g')
echo "\$ chroot $root $exec_line   (offscreen, stopped after 10 s)"
chroot "$root" env HOME=/tmp/home QT_QPA_PLATFORM=offscreen timeout 10 sh -c "mkdir -p /tmp/home && $exec_line" >"$work/window.log" 2>&1
rc=$?
grep -v XDG_RUNTIME_DIR "$work/window.log" | head -5
echo "(exit status $rc: 124 means it was still running when stopped)"
echo
[ "$rc" -eq 124 ] || status=1
run chroot "$root" env DEBIAN_FRONTEND=noninteractive apt-get purge -y -q montavigo montavigo-data montavigo-video montavigo-faces
left=$(chroot "$root" sh -c 'ls -d /usr/share/montavigo /usr/lib/*/montavigo /usr/lib/montavigo /usr/bin/montavigo* /usr/share/doc/montavigo* 2>/dev/null')
echo "Left behind after the purge: ${left:-nothing}"
[ -z "$left" ] || status=1
exit $status
