#!/usr/bin/env bash
# Builds the Debian package from a build folder into a temporary folder, checks its declared library
# dependencies and its contents, runs lintian on it (no error or warning, pedantic tags included),
# unpacks it into a temporary root (no root rights needed) and starts the unpacked game headless until
# the chooser shows.
# Usage: package_test.sh BUILD_DIR SCRIPT BINDIR CONTENT_DIR (the last two relative to /usr)
set -euo pipefail

build=$1
script=$2
bindir=$3
content=$4
tmp=$(mktemp -d "${TMPDIR:-/tmp}/ravlo-package.XXXXXX")
trap 'rm -rf "$tmp"' EXIT

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

(cd "$build" && cpack -G DEB -B "$tmp/out" >"$tmp/cpack.log" 2>&1) || { cat "$tmp/cpack.log" >&2; fail "cpack"; }
deb=$(ls "$tmp"/out/ravlo_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || fail "no package was made"

depends=$(dpkg-deb --field "$deb" Depends)
for library in libsdl2-2.0-0 libsdl2-image-2.0-0 libvorbisfile3 libbox2d2 libpugixml1v5 libv4l-0; do
  grep -q "$library" <<<"$depends" || fail "the package does not depend on $library: $depends"
done
[ "$(dpkg-deb --field "$deb" Package)" = ravlo ] || fail "package name"

dpkg-deb --contents "$deb" | awk '{print $6}' >"$tmp/contents.txt"
for file in "./usr/$bindir/ravlo" "./usr/$content/scenes/build.json" ./usr/share/applications/io.ravlo.Ravlo.desktop \
  ./usr/share/metainfo/io.ravlo.Ravlo.metainfo.xml ./usr/share/icons/hicolor/256x256/apps/ravlo.png \
  ./usr/share/man/man6/ravlo.6.gz ./usr/share/doc/ravlo/copyright ./usr/share/doc/ravlo/changelog.gz; do
  grep -qx "$file" "$tmp/contents.txt" || fail "$file is not in the package"
done

lintian --pedantic --fail-on error,warning --no-tag-display-limit "$deb" >"$tmp/lintian.txt" 2>&1 ||
  { cat "$tmp/lintian.txt" >&2; fail "lintian reports errors or warnings"; }

dpkg-deb -x "$deb" "$tmp/root"
mkdir -p "$tmp/home"
cp "$script" "$tmp/start.txt"
(
  cd "$tmp"
  env -u RAVLO_CONTENT_DIR HOME="$tmp/home" SDL_AUDIODRIVER=dummy \
    "$tmp/root/usr/$bindir/ravlo" --headless --script "$tmp/start.txt" --out "$tmp/run"
) || fail "the packaged game did not reach the chooser"
echo "package test passed: $(basename "$deb")"
