#!/usr/bin/env bash
# Installs the build into a temporary prefix and starts the installed game headless from an unrelated
# folder: it must find its content under <prefix>/share/ravlo, reach the chooser, write only into the
# user's data folder, and leave the install tree exactly as installed.
# Usage: install_test.sh BUILD_DIR SCRIPT
set -euo pipefail

build=$1
script=$2
tmp=$(mktemp -d "${TMPDIR:-/tmp}/ravlo-install.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
prefix=$tmp/usr

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

cmake --install "$build" --prefix "$prefix" >"$tmp/install.log" || { cat "$tmp/install.log" >&2; fail "install"; }

expected=(
  bin/ravlo
  share/ravlo/scenes/build.json
  share/ravlo/data/sprites/ch1.svg
  share/applications/ravlo.desktop
  share/metainfo/io.ravlo.Ravlo.metainfo.xml
  share/icons/hicolor/scalable/apps/ravlo.svg
)
for size in 16 22 24 32 48 64 128 256 512; do
  expected+=("share/icons/hicolor/${size}x${size}/apps/ravlo.png")
done
for file in "${expected[@]}"; do
  [ -e "$prefix/$file" ] || fail "$file is not installed"
done
grep -qx 'Exec=ravlo' "$prefix/share/applications/ravlo.desktop" || fail "the launcher does not start ravlo"

"$prefix/bin/ravlo" --version | grep -q '^ravlo [0-9]' || fail "--version"
"$prefix/bin/ravlo" --help | grep -q -- '--fullscreen' || fail "--help"
status=0
"$prefix/bin/ravlo" --no-such-option 2>"$tmp/unknown.txt" || status=$?
[ "$status" -eq 2 ] || fail "an unknown option exits with $status, not 2"
grep -q "no-such-option" "$tmp/unknown.txt" || fail "an unknown option is not named"

(cd "$prefix" && find . | sort) >"$tmp/before.txt"
mkdir -p "$tmp/elsewhere" "$tmp/home"
cp "$script" "$tmp/start.txt"
(
  cd "$tmp/elsewhere"
  env -u RAVLO_CONTENT_DIR HOME="$tmp/home" XDG_DATA_HOME="$tmp/home/.local/share" SDL_AUDIODRIVER=dummy \
    "$prefix/bin/ravlo" --headless --script "$tmp/start.txt" --out "$tmp/out"
) || fail "the installed game did not reach the chooser"
(cd "$prefix" && find . | sort) >"$tmp/after.txt"
diff "$tmp/before.txt" "$tmp/after.txt" || fail "the game wrote into its install tree"
[ -z "$(ls -A "$tmp/elsewhere")" ] || fail "the game wrote into the working folder: $(ls -A "$tmp/elsewhere")"
[ -s "$tmp/out/installed-chooser.png" ] || fail "no screenshot"
echo "install test passed"
