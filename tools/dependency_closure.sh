#!/usr/bin/env bash
# Prints the runtime dependency closure of a binary on this Debian machine: the packages owning the
# libraries it links (ldd, dpkg -S), every installed package their Depends and Pre-Depends reach
# (recommends and suggests left out), and their installed size (Installed-Size, KiB). Extra package
# names given after the binary are added to the start set (a library opened at run time).
# Usage: tools/dependency_closure.sh BINARY [PACKAGE...]   (the list goes to stdout, the total last)
set -euo pipefail

binary=$1
shift
owners() {
  ldd "$binary" | awk '/=> \// {print $3}' | while read -r library; do
    dpkg -S "$(readlink -f "$library")" 2>/dev/null || dpkg -S "$library"
  done | cut -d: -f1
}
start=$( (owners; printf '%s\n' "$@") | sort -u)
# shellcheck disable=SC2086 # one package name a word
closure=$(apt-cache depends --recurse --installed --no-recommends --no-suggests --no-conflicts --no-breaks \
  --no-replaces --no-enhances $start | grep -v '^[ <]' | sed 's/:amd64$//' | sort -u)
total=0
count=0
for package in $closure; do
  size=$(dpkg-query -W -f='${Installed-Size}' "$package" 2>/dev/null || true)
  [ -n "$size" ] || continue
  echo "$package $size"
  total=$((total + size))
  count=$((count + 1))
done
awk -v n="$count" -v kib="$total" 'BEGIN {printf "%d packages, %d KiB (%.1f MB of 1024 KiB)\n", n, kib, kib / 1024}'
