# Sourced by run.sh and test.sh: installs the Debian packages the project needs when missing.
# Usage: ensure_packages PKG...

missing_packages() {
  local pkg
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || printf '%s ' "$pkg"
  done
}

ensure_packages() {
  local missing
  missing=$(missing_packages "$@")
  [ -z "$missing" ] && return 0
  echo "Installing Debian packages: $missing"
  local sudo=""
  if [ "$(id -u)" != 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
      sudo="sudo"
    else
      echo "Missing packages. Run as root: apt-get update && apt-get install -y $missing" >&2
      exit 1
    fi
  fi
  $sudo apt-get update -q || exit 1
  # shellcheck disable=SC2086
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing || exit 1
}

# What building the gateway needs.
BUILD_PACKAGES="g++ clang cmake ninja-build pkg-config make libcrypt-dev qt6-base-dev libgl-dev libxcb1-dev libsqlite3-dev \
  nlohmann-json3-dev libssl-dev libcurl4-openssl-dev libsystemd-dev libpq-dev"

# chromedriver reaches the browser it starts through the name "localhost": a minimal system
# without /etc/hosts gets the standard loopback entry.
ensure_localhost() {
  getent hosts localhost >/dev/null && return 0
  if [ "$(id -u)" != 0 ]; then
    echo "The name localhost does not resolve. Run as root: echo '127.0.0.1 localhost' >> /etc/hosts" >&2
    exit 1
  fi
  echo "Adding the loopback name localhost to /etc/hosts"
  echo "127.0.0.1 localhost" >> /etc/hosts
}
