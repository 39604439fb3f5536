#!/usr/bin/env bash
# Rebuilds every music and sound clip of the game from the sources in this folder and prints
# a table of the results (length, RMS and peak level; for music also the loop seam).
#
# Music: ABC score -> abc2midi -> fluidsynth (General MIDI sound font) -> loop fold -> Vorbis.
# A score holds its loop once plus silent bars; the release/reverb tail rendered after the
# loop point is mixed back onto the start, so the clip loops without a gap or a click.
# The music is soft background music for laptop and tablet speakers: mono at Vorbis quality -1 (about
# 28 kbit/s) keeps what those speakers play; stereo at quality 0 was twice the size for reverb width
# that two speakers a hand apart do not give back.
# Sounds: effects.py (interface sounds) and voice.py (character voices) -> sox finishing -> Vorbis.
# Every clip is levelled to the same RMS, with peaks kept below -1 dBFS.
#
# Needs: python3, abcmidi, fluidsynth, fluid-soundfont-gm, sox, vorbis-tools. The game itself
# only needs the rendered files in data/music and data/sounds, which are committed.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
music_dir="$root/data/music"
sound_dir="$root/data/sounds"
soundfont=/usr/share/sounds/sf2/FluidR3_GM.sf2
rate=44100
target_rms_db=-20
peak_ceiling_db=-2

# Repeatable (fixed dither seed) and quiet about harmless header details, so that a rebuild
# from unchanged sources gives byte-identical files.
sox() { command sox -R -V1 "$@"; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$music_dir" "$sound_dir"

stat_of() { # file, sox stats label -> overall value
  sox "$1" -n stats 2>&1 | awk -v label="$2" 'index($0, label) == 1 { print $(NF - (NF > 4 ? 2 : 0)); exit }'
}

level() { # in.wav out.wav: gain to the target RMS, limited so that the peak stays under the ceiling
  local rms peak gain
  rms=$(stat_of "$1" "RMS lev dB")
  peak=$(stat_of "$1" "Pk lev dB")
  gain=$(awk -v t="$target_rms_db" -v c="$peak_ceiling_db" -v r="$rms" -v p="$peak" \
    'BEGIN { g = t - r; if (p + g > c) g = c - p; printf "%.2f", g }')
  sox "$1" -b 16 "$2" gain "$gain"
}

render_music() { # name
  local name=$1 score="$here/$1.abc" seconds loop_samples
  seconds=$(awk '/^% loop-seconds:/ { print $3; exit }' "$score")
  loop_samples=$(awk -v s="$seconds" -v r="$rate" 'BEGIN { printf "%d", s * r + 0.5 }')
  abc2midi "$score" -o "$work/$name.mid" >/dev/null
  fluidsynth -ni -q -g 0.5 -r "$rate" -R 1 -C 0 \
    -o synth.reverb.room-size=0.45 -o synth.reverb.level=0.35 -o synth.reverb.width=0.8 \
    -o synth.reverb.damp=0.4 -T wav -O float -F "$work/$name.raw.wav" "$soundfont" "$work/$name.mid" >/dev/null
  sox "$work/$name.raw.wav" "$work/$name.head.wav" trim 0 "${loop_samples}s"
  sox "$work/$name.raw.wav" "$work/$name.tail.wav" trim "${loop_samples}s"
  sox -m -v 1 "$work/$name.head.wav" -v 1 "$work/$name.tail.wav" -b 24 "$work/$name.fold.wav" \
    highpass 35 trim 0 "${loop_samples}s" channels 1
  level "$work/$name.fold.wav" "$work/$name.wav"
  oggenc -Q -s 1 -q -1 -o "$music_dir/$name.ogg" "$work/$name.wav"
}

# Per-sound finishing: reverb amount (0 = dry) and fade-out length in seconds.
declare -A reverb=([pop]=0 [back]=15 [shutter]=12 [box_right]=20 [box_left]=20 [figures_in]=40 [soft_chime]=35
  [mom_voice]=18 [ravlo_voice]=18 [ravlo_photo]=18 [ravlo_giggle]=18 [item_on]=30 [item_away]=10 [not_now]=12
  [ravlo_outfit]=18 [mom_outfit]=18 [photo_oh_no]=18)
declare -A fade_out=([pop]=0.03 [back]=0.08 [shutter]=0.06 [box_right]=0.12 [box_left]=0.12 [figures_in]=0.35
  [soft_chime]=0.3 [mom_voice]=0.15 [ravlo_voice]=0.15 [ravlo_photo]=0.15 [ravlo_giggle]=0.15 [item_on]=0.25
  [item_away]=0.1 [not_now]=0.08 [ravlo_outfit]=0.15 [mom_outfit]=0.15 [photo_oh_no]=0.2)

render_sound() { # generator, name
  local generator=$1 name=$2 room=()
  python3 "$here/$generator" "$name" "$work/$name.dry.wav"
  if [ "${reverb[$name]}" -gt 0 ]; then
    room=(pad 0 0.25 reverb "${reverb[$name]}" 60 30 100 0 -4)
  fi
  sox "$work/$name.dry.wav" -b 24 "$work/$name.wet.wav" highpass 70 "${room[@]}"
  sox "$work/$name.wet.wav" "$work/$name.faded.wav" fade q 0.004 -0 "${fade_out[$name]}"
  level "$work/$name.faded.wav" "$work/$name.wav"
  oggenc -Q -s 1 -q 2 -o "$sound_dir/$name.ogg" "$work/$name.wav"
}

for name in chooser room1 room2 room3 room4; do render_music "$name"; done
for name in pop back shutter box_right box_left figures_in soft_chime item_on item_away not_now; do
  render_sound effects.py "$name"
done
for name in mom_voice ravlo_voice ravlo_photo ravlo_giggle ravlo_outfit mom_outfit photo_oh_no; do
  render_sound voice.py "$name"
done

printf '%-28s %8s %8s %8s %6s %8s\n' file seconds "RMS dB" "peak dB" seam KiB
for file in "$music_dir"/*.ogg "$sound_dir"/*.ogg; do
  sox "$file" -b 16 "$work/check.wav"
  seam=-
  [ "$(dirname "$file")" = "$music_dir" ] && seam=$(python3 "$here/seam.py" "$work/check.wav")
  printf '%-28s %8.2f %8s %8s %6s %8d\n' "${file#"$root/"}" "$(soxi -D "$file")" \
    "$(stat_of "$work/check.wav" "RMS lev dB")" "$(stat_of "$work/check.wav" "Pk lev dB")" "$seam" \
    $(( $(stat -c %s "$file") / 1024 ))
done
printf 'total: %d KiB\n' $(( $(cat "$music_dir"/*.ogg "$sound_dir"/*.ogg | wc -c) / 1024 ))
