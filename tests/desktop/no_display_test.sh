#!/usr/bin/env bash
# A windowed start that nobody could see ends at once: without a display (SDL's own choice of driver),
# and on the video drivers that show nothing, the game exits with status 1 after one line that says why
# and names --headless. A start that hangs instead is stopped by the test's CTest timeout.
# Usage: no_display_test.sh RAVLO OUT_DIR
set -euo pipefail

game=$1
out=$2
rm -rf "$out"
mkdir -p "$out"

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

for driver in "" offscreen dummy; do
  environment=(-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER HOME="$out/home" XDG_DATA_HOME="$out/data"
    XDG_CACHE_HOME="$out/cache" SDL_AUDIODRIVER=dummy)
  [ -z "$driver" ] || environment+=(SDL_VIDEODRIVER="$driver")
  status=0
  env "${environment[@]}" "$game" </dev/null >"$out/stdout.txt" 2>"$out/stderr.txt" || status=$?
  what="a windowed start with video driver '${driver:-SDL default}'"
  [ "$status" -eq 1 ] || fail "$what exits with status $status, not 1"
  [ "$(wc -l <"$out/stderr.txt")" -eq 1 ] || { cat "$out/stderr.txt" >&2; fail "$what says more than one line"; }
  grep -q 'no display.*--headless' "$out/stderr.txt" || { cat "$out/stderr.txt" >&2; fail "$what does not say why"; }
  [ ! -s "$out/stdout.txt" ] || fail "$what writes to standard output"
done
[ ! -e "$out/data/ravlo/window.json" ] || fail "a start that showed nothing saved a window place"
echo "no-display test passed"
