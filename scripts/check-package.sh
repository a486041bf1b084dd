#!/usr/bin/env bash
# Builds the Debian package from the tree as it stands (dpkg-buildpackage -b -us -uc, the
# pkg.qarn.headless profile unless QARN_PACKAGE_PROFILES says otherwise), checks it with
# lintian (no error, no warning), installs it with dpkg -i into a fresh minimal Debian root
# (made once with debootstrap and cached) and checks what the package made there, then boots
# a service manager in another such root (scripts/check-package-boot.sh) for the live service.
# Usage: scripts/check-package.sh [OUTPUT-DIR]   (default build/package)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
source scripts/package-root.sh
package_tools="build-essential debhelper dpkg-dev fakeroot lintian debootstrap git systemd-container procps"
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
root=$(minimal_root "$out") || {
  echo "check-package: installing into a fresh root skipped: this machine could not make one (see $out/debootstrap.log)"
  exit 0
}
w=$(mktemp -d /var/tmp/qarn-package.XXXXXX)
cleanup() { release_chroot "$w/mnt"; umount -l "$w/mnt" 2>/dev/null || true; rm -rf "$w"; }
trap cleanup EXIT
# A machine that is itself a confined root may refuse an overlay: the package is built and
# linted, and the install is left to a machine that allows it.
if ! overlay_root "$root" "$w"; then
  echo "check-package: installing into a fresh root skipped: this machine refuses an overlay mount ($(cat "$w/mount.err"))"
  exit 0
fi
prepare_chroot "$w/mnt"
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
chroot "$w/mnt" "${clean_env[@]}" sh /tmp/check.sh
cleanup
trap - EXIT

# The same package one version higher, for the upgrade in the booted check: only the changelog
# changes, so the build reuses the tree built above.
upgrade_version="$version+1"
{
  printf 'qarn (%s) unstable; urgency=medium\n\n  * Upgrade check.\n\n -- %s  %s\n\n' \
    "$upgrade_version" "$(dpkg-parsechangelog -S Maintainer)" "$(date -R)"
  cat debian/changelog
} >"$src/debian/changelog"
(cd "$src" && DEB_BUILD_OPTIONS=noautodbgsym dpkg-buildpackage -b -us -uc -nc ${profiles:+-P"$profiles"} \
  >"$out/upgrade-build.log" 2>&1) \
  || { tail -20 "$out/upgrade-build.log"; echo "check-package: the upgrade package build failed, see $out/upgrade-build.log"; exit 1; }
scripts/check-package-boot.sh "$root" "$deb" "$(ls "$out"/src/qarn_"$upgrade_version"_*.deb)" "$out"
