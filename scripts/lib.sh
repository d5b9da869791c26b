# Shared by scripts/test and scripts/demo: install what is missing, then build.
# shellcheck shell=bash

QV_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
QV_BUILD="$QV_ROOT/build"

# Debian packages the build, the tests and the demo need.
QV_PACKAGES=(
  g++ cmake make pkg-config libgtest-dev libbenchmark-dev
  qt6-base-dev libqt6opengl6-dev qt6-serialport-dev qt6-svg-dev
  qt6-qpa-plugins libqt6svg6 fonts-dejavu-core fonts-wine
  xvfb xauth xdotool x11-utils imagemagick
  dbus dbus-x11 at-spi2-core gir1.2-atspi-2.0 python3-gi
  socat dpkg-dev lintian appstream qt6-translations-l10n qt6-l10n-tools
  nginx-light libmicrohttpd-dev libudev-dev umockdev libumockdev-dev
)

qv_log() { printf '\033[1m==> %s\033[0m\n' "$*" >&2; }

qv_install_packages() {
  local missing=()
  local p
  for p in "${QV_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  qv_log "installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

qv_build() {
  if [ ! -f "$QV_BUILD/CMakeCache.txt" ]; then
    qv_log "configuring $QV_BUILD"
    cmake -S "$QV_ROOT" -B "$QV_BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLON_SANITIZE=ON >/dev/null
  fi
  qv_log "building"
  cmake --build "$QV_BUILD" -j"$(nproc)" -- --no-print-directory 2>&1 | grep -v -E '^\[|Automatic MOC|^make' || true
  cmake --build "$QV_BUILD" -j"$(nproc)" >/dev/null  # fails loudly when the build does
}

# A private runtime folder keeps Qt quiet when XDG_RUNTIME_DIR is unset.
qv_runtime_dir() {
  if [ -z "${XDG_RUNTIME_DIR:-}" ] || [ ! -d "${XDG_RUNTIME_DIR}" ]; then
    XDG_RUNTIME_DIR=$(mktemp -d /tmp/quillon-runtime.XXXXXX)
    chmod 700 "$XDG_RUNTIME_DIR"
    export XDG_RUNTIME_DIR
  fi
}
