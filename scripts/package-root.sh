# shellcheck shell=bash
# Sourced by the package checks: the minimal Debian root they install into, and the overlays
# that leave it untouched.

# A root shell's environment on a fresh machine, for commands run inside a root.
# shellcheck disable=SC2034 # used by the scripts that source this file
clean_env=(/usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root)

# Prints the minimal root: the one ../shared/tools/fresh-check keeps when it is there, else our
# own, made once with debootstrap (its log in LOG-DIR). Fails when this machine cannot make one.
minimal_root() { # LOG-DIR
  local root=/var/tmp/fresh/root mirror
  if [ ! -x "$root/bin/bash" ]; then
    root=/var/tmp/qarn-package-root
    if [ ! -x "$root/bin/bash" ]; then
      mirror=$(awk '/^URIs:/{print $2; exit}' /etc/apt/sources.list.d/debian.sources 2>/dev/null)
      echo "check-package: making a minimal Debian root once in $root" >&2
      if ! debootstrap --variant=minbase bookworm "$root.part" "${mirror:-http://deb.debian.org/debian}" \
          >"$1/debootstrap.log" 2>&1; then
        tail -5 "$1/debootstrap.log" >&2
        rm -rf "$root.part"
        return 1
      fi
      mv "$root.part" "$root"
    fi
  fi
  echo "$root"
}

# Mounts on DIR/mnt an overlay of LOWER (layers separated by colons, uppermost first) that
# writes to DIR/up; the mount's complaint, if any, is left in DIR/mount.err.
overlay_root() { # LOWER DIR
  mkdir -p "$2/up" "$2/wk" "$2/mnt"
  mount -t overlay overlay -o "lowerdir=$1,upperdir=$2/up,workdir=$2/wk" "$2/mnt" 2>"$2/mount.err"
}

# Makes an overlay root usable by apt and dpkg run through chroot: processes, devices, names,
# the host's package sources when the root has none.
prepare_chroot() { # ROOT
  mount -t proc proc "$1/proc"
  mount --rbind /dev "$1/dev"
  cp /etc/resolv.conf "$1/etc/resolv.conf"
  [ -f "$1/etc/apt/sources.list.d/debian.sources" ] || cp /etc/apt/sources.list.d/debian.sources "$1/etc/apt/sources.list.d/"
}

release_chroot() { # ROOT
  local m
  for m in dev proc; do umount -l "$1/$m" 2>/dev/null || true; done
}
