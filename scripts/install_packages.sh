#!/bin/sh
# Installs those packages of packages.txt that are missing: of its first part, or with "all" of both.
set -eu
list="$(dirname "$0")/../packages.txt"
parts=1
[ "${1:-}" != all ] || parts=2
wanted=$(awk -v parts="$parts" '/^\[/ { part++; next } /^#/ || NF == 0 { next } part <= parts' "$list")

if ! command -v apt-get >/dev/null || ! command -v dpkg-query >/dev/null; then
    echo "This system has no apt. Install the equivalents of these Debian 12 packages, then run make with" >&2
    echo "INSTALL_PACKAGES=no:" $wanted >&2
    exit 1
fi

missing=
for package in $wanted; do
    dpkg-query -W -f='${db:Status-Status}\n' "$package" 2>/dev/null | grep -qx installed || missing="$missing $package"
done
[ -n "$missing" ] || exit 0

as_root=
if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
        echo "Packages are missing, and there is no sudo. As root, run: apt-get install$missing" >&2
        exit 1
    fi
    as_root=sudo
fi

echo "Installing:$missing"
$as_root apt-get update -qq
$as_root env DEBIAN_FRONTEND=noninteractive apt-get install -qq -y --no-install-recommends $missing
