#!/usr/bin/env bash
# Installs the Debian packages that building, testing and serving need, or
# the packages named as arguments. Quiet when everything is present; uses
# sudo only when not run as root.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libmicrohttpd-dev libjemalloc-dev libgnutls28-dev libcurl4-openssl-dev libcrypt-dev libssl-dev libsystemd-dev
  curl openssl
  unixodbc unixodbc-dev libsqliteodbc odbc-postgresql sqlite3
  postgresql
  libhiredis-dev redis-server
  qt6-base-dev xvfb trayer xdotool imagemagick fonts-dejavu-core
)

[[ $# -gt 0 ]] && packages=("$@")

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=""
[[ $(id -u) -eq 0 ]] || sudo="sudo"
echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
