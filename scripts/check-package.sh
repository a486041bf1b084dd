#!/usr/bin/env bash
# Builds the Debian package from the tree as it stands (dpkg-buildpackage -b -us -uc, the
# pkg.qarn.headless profile unless QARN_PACKAGE_PROFILES says otherwise), checks it with
# lintian (no error, no warning), installs it with dpkg -i into a fresh minimal Debian root
# (made once with debootstrap and cached) and checks what the package made there.
# Usage: scripts/check-package.sh [OUTPUT-DIR]   (default build/package)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
package_tools="build-essential debhelper dpkg-dev fakeroot lintian debootstrap git"
if [ -n "$(missing_packages $package_tools)" ] && [ "$(id -u)" != 0 ] && ! command -v sudo >/dev/null; then
  echo "check-package: skipped: $(missing_packages $package_tools)missing, and only root can install them"
  exit 0
fi
ensure_packages $package_tools

out=$(realpath -m "${1:-build/package}")
profiles=${QARN_PACKAGE_PROFILES-pkg.qarn.headless}
version=$(dpkg-parsechangelog -S Version)
src="$out/src/qarn-$version"
rm -rf "$out/src"
mkdir -p "$src"
# Tracked and new files, without build directories or anything ignored.
git ls-files -z --cached --others --exclude-standard | xargs -0 cp --parents -t "$src"
(cd "$src" && dpkg-buildpackage -b -us -uc -j"$(nproc)" ${profiles:+-P"$profiles"} >"$out/build.log" 2>&1) \
  || { tail -40 "$out/build.log"; echo "check-package: the package build failed, see $out/build.log"; exit 1; }
deb=$(ls "$out"/src/qarn_"$version"_*.deb)
echo "check-package: built $(basename "$deb")"
lintian --fail-on error,warning "$out"/src/qarn_"$version"_*.changes
echo "check-package: lintian found no error or warning"

if [ "$(id -u)" != 0 ]; then
  echo "check-package: installing into a fresh root needs root (chroot, mount); skipped"
  exit 0
fi
# The minimal root: the one ../shared/tools/fresh-check keeps when it is there, else our own.
root=/var/tmp/fresh/root
if [ ! -x "$root/bin/bash" ]; then
  root=/var/tmp/qarn-package-root
  if [ ! -x "$root/bin/bash" ]; then
    mirror=$(awk '/^URIs:/{print $2; exit}' /etc/apt/sources.list.d/debian.sources 2>/dev/null)
    echo "check-package: making a minimal Debian root once in $root"
    if ! debootstrap --variant=minbase bookworm "$root.part" "${mirror:-http://deb.debian.org/debian}" \
        >"$out/debootstrap.log" 2>&1; then
      tail -5 "$out/debootstrap.log"
      echo "check-package: installing into a fresh root skipped: this machine could not make one (see $out/debootstrap.log)"
      rm -rf "$root.part"
      exit 0
    fi
    mv "$root.part" "$root"
  fi
fi
w=$(mktemp -d /var/tmp/qarn-package.XXXXXX)
mkdir -p "$w/up" "$w/wk" "$w/mnt"
cleanup() { for m in dev proc; do umount -l "$w/mnt/$m" 2>/dev/null || true; done; umount -l "$w/mnt" 2>/dev/null || true; rm -rf "$w"; }
trap cleanup EXIT
# A machine that is itself a confined root may refuse an overlay: the package is built and
# linted, and the install is left to a machine that allows it.
if ! mount -t overlay overlay -o "lowerdir=$root,upperdir=$w/up,workdir=$w/wk" "$w/mnt" 2>"$w/mount.err"; then
  echo "check-package: installing into a fresh root skipped: this machine refuses an overlay mount ($(cat "$w/mount.err"))"
  exit 0
fi
mount -t proc proc "$w/mnt/proc"
mount --rbind /dev "$w/mnt/dev"
cp /etc/resolv.conf "$w/mnt/etc/resolv.conf"
[ -f "$w/mnt/etc/apt/sources.list.d/debian.sources" ] || cp /etc/apt/sources.list.d/debian.sources "$w/mnt/etc/apt/sources.list.d/"
cp "$deb" "$w/mnt/tmp/qarn.deb"
cat >"$w/mnt/tmp/check.sh" <<'CHECK'
set -eu
fail() { echo "check-package: $*"; exit 1; }
apt-get update -q >/dev/null
# dpkg -i stops at the libraries a minimal root lacks; apt-get then brings them and configures.
dpkg -i /tmp/qarn.deb >/dev/null 2>&1 || DEBIAN_FRONTEND=noninteractive apt-get install -f -y -q >/dev/null
dpkg-query -W -f='${Status}\n' qarn | grep -q 'install ok installed' || fail "qarn is not installed"
echo "check-package: qarn --version in the fresh root: $(qarn --version)"
qarn-phonesim --help >/dev/null
[ "$(getent passwd qarn | cut -d: -f6)" = /var/lib/qarn ] || fail "no user qarn with home /var/lib/qarn"
[ "$(id -gn qarn)" = dialout ] || fail "qarn is not in group dialout"
[ "$(stat -c '%a %U' /var/lib/qarn)" = "700 qarn" ] || fail "/var/lib/qarn is $(stat -c '%a %U' /var/lib/qarn)"
for f in /usr/share/man/man1/qarn.1.gz /usr/share/man/man1/qarn-phonesim.1.gz /usr/share/doc/qarn/openapi.json \
         /usr/share/doc/qarn/examples/webhook-receiver.py /lib/systemd/system/qarn.service; do
  [ -e "$f" ] || fail "missing $f"
done
ls /usr/share/doc/qarn/README.md* >/dev/null || fail "no README"
su -s /bin/sh qarn -c 'qarn --home /var/lib/qarn config set HttpPort 8080' || fail "qarn cannot write its home"
dpkg -r qarn >/dev/null
[ -f /var/lib/qarn/qarn.cfg ] || fail "removing the package took the data"
dpkg --purge qarn >/dev/null
[ ! -e /var/lib/qarn ] || fail "purging left /var/lib/qarn"
echo "check-package: installed, removed and purged in a fresh root"
CHECK
chroot "$w/mnt" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root sh /tmp/check.sh
