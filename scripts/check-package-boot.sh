#!/usr/bin/env bash
# Boots a service manager (systemd-nspawn --boot) in an overlay of the minimal Debian root with
# systemd added, installs the package there with dpkg -i and checks the live service: started
# by the package as user qarn, the site on port 80 and SNPP on 444, a restart in place on
# reload, a restart on upgrade to UPGRADE-DEB, and a failed unit, not a loop, for a home it
# cannot write. The container has its own network and is torn down however the check ends.
# Usage: scripts/check-package-boot.sh ROOT DEB UPGRADE-DEB OUTPUT-DIR   (as root)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/package-root.sh
root=$1 deb=$2 upgrade_deb=$3 out=$4

# The root with systemd, made once per state of the minimal root: only its changes are kept,
# as a layer under each run's overlay.
boot_packages="systemd systemd-sysv curl"
key=$( (cat "$root/var/lib/dpkg/status"; echo "$boot_packages") | md5sum | cut -c1-12)
layer=/var/tmp/qarn-package-boot-$key
if [ ! -d "$layer" ]; then
  echo "check-package: adding systemd to the minimal root once in $layer"
  part=$(mktemp -d /var/tmp/qarn-package-boot.part.XXXXXX)
  if ! overlay_root "$root" "$part"; then
    echo "check-package: booted check skipped: this machine refuses an overlay mount ($(cat "$part/mount.err"))"
    rm -rf "$part"
    exit 0
  fi
  prepare_chroot "$part/mnt"
  made=0
  chroot "$part/mnt" "${clean_env[@]}" DEBIAN_FRONTEND=noninteractive sh -c \
    "apt-get update -q && apt-get install -y -q --no-install-recommends $boot_packages && apt-get clean && rm -rf /var/lib/apt/lists/*" \
    >"$out/boot-layer.log" 2>&1 && made=1
  release_chroot "$part/mnt"
  umount "$part/mnt"
  if [ "$made" = 1 ]; then
    # Layers of earlier states of the root are of no further use.
    find /var/tmp -maxdepth 1 -name 'qarn-package-boot-*' -not -name "${layer##*/}" -exec rm -rf {} +
    mv -T "$part/up" "$layer" 2>/dev/null || true # another run may have made it meanwhile
  fi
  rm -rf "$part"
  [ -d "$layer" ] || { tail -5 "$out/boot-layer.log"; echo "check-package: adding systemd to the root failed, see $out/boot-layer.log"; exit 1; }
fi

w=$(mktemp -d /var/tmp/qarn-boot.XXXXXX)
nspawn=""
teardown() {
  if [ -n "$nspawn" ] && kill -0 "$nspawn" 2>/dev/null; then
    # SIGTERM asks the container's service manager to shut down; a container that does not
    # within the limit is killed with its whole process tree (its first process first).
    kill -TERM "$nspawn" 2>/dev/null || true
    timeout 20 tail --pid="$nspawn" -f /dev/null || {
      local leader
      leader=$(ps -o pid= --ppid "$nspawn" || true)
      [ -z "$leader" ] || kill -KILL "$leader" 2>/dev/null || true
      kill -KILL "$nspawn" 2>/dev/null || true
    }
    wait "$nspawn" 2>/dev/null || true
  fi
  release_chroot "$w/mnt"
  umount -l "$w/mnt" 2>/dev/null || true
  rm -rf "$w"
}
trap teardown EXIT
trap "exit 1" INT TERM HUP
overlay_root "$layer:$root" "$w" || {
  echo "check-package: booted check skipped: this machine refuses an overlay mount ($(cat "$w/mount.err"))"
  exit 0
}
# The container has no network: what dpkg -i will need is fetched beforehand.
mkdir -p "$w/mnt/root/check/deps/partial"
cp "$deb" "$w/mnt/root/check/qarn.deb"
cp "$upgrade_deb" "$w/mnt/root/check/qarn-upgrade.deb"
prepare_chroot "$w/mnt"
chroot "$w/mnt" "${clean_env[@]}" sh -c 'apt-get update -q && apt-get install -y -q --download-only \
    -o Dir::Cache::archives=/root/check/deps /root/check/qarn.deb' >"$out/boot-deps.log" 2>&1 \
  || { tail -5 "$out/boot-deps.log"; echo "check-package: fetching the package's dependencies failed, see $out/boot-deps.log"; exit 1; }
release_chroot "$w/mnt"

cat >"$w/mnt/root/check/booted.sh" <<'CHECK'
set -eu
fail() {
  echo "check-package: booted: $*"
  systemctl status qarn --no-pager -n 20 || true
  exit 1
}
state() { echo "$(systemctl show -P ActiveState qarn)/$(systemctl show -P SubState qarn)"; }
# Waits up to SECONDS until COMMAND succeeds.
wait_for() { # SECONDS WHAT COMMAND...
  seconds=$1 what=$2 limit=$(($(date +%s) + $1))
  shift 2
  until "$@"; do
    [ "$(date +%s)" -lt "$limit" ] || fail "no $what within $seconds s"
    sleep 0.2
  done
}
running() { [ "$(state)" = active/running ]; }
cursor() { journalctl -n 0 --show-cursor -q | sed -n 's/^-- cursor: //p'; }
unit_log() { journalctl -u qarn --after-cursor="$1" -o cat --no-pager; }
logged() { unit_log "$1" | grep -q -- "$2"; }
answers() {
  curl -fsS --max-time 10 -o /dev/null http://127.0.0.1:80/ || return 1
  greeting=""
  { IFS= read -r -t 10 greeting <&3 || true; } 3<>/dev/tcp/127.0.0.1/444 2>/dev/null || return 1
  case "$greeting" in "220 Qarn $(qarn --version) "*) ;; *) return 1 ;; esac
}

deps=$(ls /root/check/deps/*.deb 2>/dev/null || true)
# shellcheck disable=SC2086
dpkg -i $deps /root/check/qarn.deb >/root/check/dpkg.log 2>&1 || { cat /root/check/dpkg.log; fail "dpkg -i failed"; }
wait_for 30 "running service after dpkg -i" running
pid=$(systemctl show -P MainPID qarn)
[ "$(stat -c %U "/proc/$pid")" = qarn ] || fail "the service runs as $(stat -c %U "/proc/$pid"), not qarn"
wait_for 30 "site on port 80 and SNPP greeting on port 444" answers
echo "check-package: booted: dpkg -i started the service, active (running) as qarn, the site and SNPP answer"

mark=$(cursor)
timeout 30 systemctl reload qarn || fail "systemctl reload failed"
wait_for 90 "start-up after the reload" logged "$mark" "Start SNPP interface on port 444"
wait_for 30 "running service after the reload" running
[ "$(systemctl show -P MainPID qarn)" = "$pid" ] || fail "the reload changed the main process"
wait_for 30 "answers after the reload" answers
echo "check-package: booted: systemctl reload restarted it in place (pid $pid) and it is ready again"

cp /var/lib/qarn/qarn.cfg /root/check/qarn.cfg.before
mark=$(cursor)
dpkg -i /root/check/qarn-upgrade.deb >/root/check/dpkg.log 2>&1 || { cat /root/check/dpkg.log; fail "the upgrade failed"; }
wait_for 30 "running service after the upgrade" running
[ "$(systemctl show -P MainPID qarn)" != "$pid" ] || fail "the upgrade did not restart the service"
wait_for 10 "start of the service in the journal" logged "$mark" "^Started qarn.service"
started=$(unit_log "$mark" | grep -c "^Started qarn.service")
[ "$started" = 1 ] || fail "the upgrade started the service $started times"
cmp -s /var/lib/qarn/qarn.cfg /root/check/qarn.cfg.before || fail "the upgrade changed the settings"
wait_for 30 "answers after the upgrade" answers
echo "check-package: booted: the upgrade to $(dpkg-query -W -f='${Version}' qarn) kept the home and restarted the service once"

timeout 30 systemctl stop qarn
chmod 0500 /var/lib/qarn
mark=$(cursor)
if timeout 60 systemctl start qarn 2>/dev/null; then fail "the service started with a home it cannot write"; fi
# A restart that was going to follow would show as auto-restart, not failed.
[ "$(state)" = failed/failed ] || fail "with a home it cannot write the unit is $(state), not failed/failed"
[ "$(systemctl show -P NRestarts qarn)" = 0 ] || fail "the unit restarted $(systemctl show -P NRestarts qarn) times"
journalctl -u qarn -p err --after-cursor="$mark" -o cat | grep -q "/var/lib/qarn" \
  || fail "no error line naming the home in the journal"
echo "check-package: booted: with a home it cannot write the unit failed without restarting: $(journalctl -u qarn -p err --after-cursor="$mark" -o cat | tr '\n' ' ')"
CHECK

systemd-nspawn --quiet --directory="$w/mnt" --boot --register=no --keep-unit --private-network \
  --machine="qarn-check-$$" >"$out/boot.log" 2>&1 </dev/null &
nspawn=$!
# The container's first process, once it runs the service manager and listens for systemctl.
leader=""
for _ in $(seq 300); do
  kill -0 "$nspawn" 2>/dev/null || break
  leader=$(ps -o pid= --ppid "$nspawn" | tr -d " " || true)
  [ -n "$leader" ] && [ "$(cat "/proc/$leader/comm" 2>/dev/null)" = systemd ] && [ -S "/proc/$leader/root/run/systemd/private" ] && break
  leader=""
  sleep 0.1
done
in_container() { nsenter --target="$leader" --mount --uts --ipc --net --pid -- "${clean_env[@]}" "$@"; }
booted=""
[ -z "$leader" ] || booted=$(in_container timeout 60 systemctl is-system-running --wait 2>&1 || true)
case "$booted" in
  running | degraded) ;;
  *)
    tail -5 "$out/boot.log"
    echo "check-package: booted check skipped: systemd-nspawn --boot did not bring up a service manager (${booted:-no service manager within 30 s}; see $out/boot.log)"
    exit 0
    ;;
esac
echo "check-package: booted a service manager in a fresh root ($booted)"
in_container timeout 300 bash /root/check/booted.sh
