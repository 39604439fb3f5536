#!/usr/bin/env bash
# Installs the build into a temporary prefix and starts the installed game headless from an unrelated
# folder: it must find its content where the layout put it, reach the chooser, write only into the
# user's data folder, and leave the install tree exactly as installed. The launcher, the AppStream
# metadata and the manual page must pass their validators.
# Usage: install_test.sh BUILD_DIR SCRIPT BINDIR CONTENT_DIR (the last two relative to the prefix)
set -euo pipefail

build=$1
script=$2
bindir=$3
content=$4
tmp=$(mktemp -d "${TMPDIR:-/tmp}/ravlo-install.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
prefix=$tmp/usr

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

cmake --install "$build" --prefix "$prefix" >"$tmp/install.log" || { cat "$tmp/install.log" >&2; fail "install"; }

desktop=share/applications/io.ravlo.Ravlo.desktop
metainfo=share/metainfo/io.ravlo.Ravlo.metainfo.xml
manual=share/man/man6/ravlo.6.gz
expected=(
  "$bindir/ravlo"
  "$content/scenes/build.json"
  "$content/data/sprites/ch1.svg.zst"
  "$desktop"
  "$metainfo"
  "$manual"
  share/doc/ravlo/copyright
  share/doc/ravlo/changelog.gz
  share/icons/hicolor/scalable/apps/ravlo.svg
)
for size in 16 22 24 32 48 64 128 256 512; do
  expected+=("share/icons/hicolor/${size}x${size}/apps/ravlo.png")
done
for file in "${expected[@]}"; do
  [ -e "$prefix/$file" ] || fail "$file is not installed"
done
grep -qx 'Exec=ravlo' "$prefix/$desktop" || fail "the launcher does not start ravlo"

# Each validator's own verdict, and no warning or error line (AppStream's pedantic hints and infos are
# allowed: the id's upper-case letter is the reverse-DNS convention the launcher's name follows).
desktop-file-validate "$prefix/$desktop" >"$tmp/desktop.txt" 2>&1 || { cat "$tmp/desktop.txt" >&2; fail "desktop-file-validate"; }
[ ! -s "$tmp/desktop.txt" ] || { cat "$tmp/desktop.txt" >&2; fail "desktop-file-validate has remarks"; }
appstreamcli validate --pedantic --no-net "$prefix/$metainfo" >"$tmp/metainfo.txt" 2>&1 ||
  { cat "$tmp/metainfo.txt" >&2; fail "appstreamcli validate"; }
! grep -E '^[EW]:' "$tmp/metainfo.txt" >&2 || fail "appstreamcli validate has warnings"
LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$prefix/$manual" 2>"$tmp/man.txt" >/dev/null ||
  fail "the manual page does not format"
[ ! -s "$tmp/man.txt" ] || { cat "$tmp/man.txt" >&2; fail "the manual page has formatting warnings"; }
zcat "$prefix/$manual" | grep -q 'fullscreen' || fail "the manual page does not list the options"

game=$prefix/$bindir/ravlo
"$game" --version | grep -q '^ravlo [0-9]' || fail "--version"
"$game" --help | grep -q -- '--fullscreen' || fail "--help"
status=0
"$game" --no-such-option 2>"$tmp/unknown.txt" || status=$?
[ "$status" -eq 2 ] || fail "an unknown option exits with $status, not 2"
grep -q "no-such-option" "$tmp/unknown.txt" || fail "an unknown option is not named"

(cd "$prefix" && find . | sort) >"$tmp/before.txt"
mkdir -p "$tmp/elsewhere" "$tmp/home"
cp "$script" "$tmp/start.txt"
(
  cd "$tmp/elsewhere"
  env -u RAVLO_CONTENT_DIR HOME="$tmp/home" XDG_DATA_HOME="$tmp/home/.local/share" SDL_AUDIODRIVER=dummy \
    "$game" --headless --script "$tmp/start.txt" --out "$tmp/out" 2>"$tmp/game.log"
) || { cat "$tmp/game.log" >&2; fail "the installed game did not reach the chooser"; }
# Every picture and sound is found and read from the installed (packed) files.
! grep '^\[error\]' "$tmp/game.log" >&2 || fail "the installed game logged errors"
(cd "$prefix" && find . | sort) >"$tmp/after.txt"
diff "$tmp/before.txt" "$tmp/after.txt" || fail "the game wrote into its install tree"
[ -z "$(ls -A "$tmp/elsewhere")" ] || fail "the game wrote into the working folder: $(ls -A "$tmp/elsewhere")"
[ -s "$tmp/out/installed-chooser.png" ] || fail "no screenshot"
echo "install test passed"
