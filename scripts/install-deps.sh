#!/usr/bin/env bash
# Installs the Debian packages a target needs when any is missing (as root,
# through apt-get); otherwise names the packages to install.
#   install-deps.sh demo   - what `make demo` needs
#   install-deps.sh test   - what `make test` needs (both builds, Wine, fuzzing)
#   install-deps.sh bench  - what `make bench` needs (callgrind included)
set -euo pipefail

profile=${1:-test}
packages=(cmake ninja-build g++ make)
case "$profile" in
  demo) packages+=(nlohmann-json3-dev) ;;
  test) packages+=(python3 nlohmann-json3-dev libgtest-dev libgmock-dev libexpat1-dev libbenchmark-dev g++-mingw-w64-x86-64 wine64 clang libclang-rt-14-dev) ;;
  package) packages+=(g++-mingw-w64-x86-64) ;;
  bench) packages+=(nlohmann-json3-dev libbenchmark-dev valgrind g++-mingw-w64-x86-64) ;;
  *) echo "unknown profile: $profile" >&2; exit 2 ;;
esac

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ] || ! command -v apt-get >/dev/null; then
  echo "Missing packages: ${missing[*]}" >&2
  echo "Install them with: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq "${missing[@]}"
