#!/usr/bin/env bash
# Builds the release preset and prints the performance table: each figure of the game next to its floor,
# measured in the same run (docs/performance.md explains the figures).
#
#   bench/run.sh [--runs N] [--no-window] [--build DIR]
#
#   --runs N      start-up runs per program (default 21; the median counts)
#   --no-window   skip the windowed start-up row (it needs xvfb-run when there is no display)
#   --build DIR   build folder (default build/bench)
set -euo pipefail

source_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$source_dir/build/bench"
runs=21
window=1
while [ $# -gt 0 ]; do
    case "$1" in
    --runs) runs="$2"; shift 2 ;;
    --no-window) window=0; shift ;;
    --build) build="$(realpath -m "$2")"; shift 2 ;;
    *) echo "usage: bench/run.sh [--runs N] [--no-window] [--build DIR]" >&2; exit 2 ;;
    esac
done

work="$(mktemp -d "${TMPDIR:-/tmp}/ravlo-bench.XXXXXX")"
trap 'rm -rf "$work"' EXIT
log="$work/log.txt"
note() { printf '%s\n' "$*" >&2; }

note "building the release preset in $build ..."
cmake --preset release -S "$source_dir" -B "$build" -DRAVLO_TESTS=OFF -DRAVLO_BENCH=ON >"$log" 2>&1 ||
    { cat "$log" >&2; exit 1; }
cmake --build "$build" --target ravlo ravlo_bare ravlo_runproc ravlo_game_bench ravlo_hidden >>"$log" 2>&1 ||
    { tail -40 "$log" >&2; exit 1; }

game="$build/ravlo"
bare="$build/bench/ravlo_bare"
runproc="$build/bench/ravlo_runproc"
gamebench="$build/bench/ravlo_game_bench"
scripts="$source_dir/bench/scripts"
# Headless runs open no audio device; the windowed run opens the real one, as the game on a desktop does.
unset SDL_AUDIODRIVER
export XDG_DATA_HOME="$work/user-data"
export XDG_CACHE_HOME="$work/user-cache"
export XDG_PICTURES_DIR="$work/user-pictures"
mkdir -p "$XDG_DATA_HOME" "$XDG_CACHE_HOME"

# Frame-times files: "frame wall_ms cpu_ms main_thread_cpu_ms end_unix_us" lines after a comment line.
median() { sort -g | awk '{v[NR]=$1} END {if (NR==0) print "nan"; else if (NR%2) print v[(NR+1)/2]; else print (v[NR/2]+v[NR/2+1])/2}'; }
field() { sed -n "s/.*$1=\([^ ]*\).*/\1/p"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {if (b > 0) printf "%.2f", a/b; else print "-"}'; }
verdict() { awk -v v="$1" -v goal="$2" 'BEGIN {print (v <= goal ? "met" : "MISSED")}'; }

# 1. Process start to the first presented frame (median of interleaved runs of both programs).
first_frame_ms() { # program args...: prints ms from before the fork to the end of frame 1
    local times="$work/first.txt" out
    out="$("$runproc" "$@" --frames 1 --frame-times "$times")"
    local start end
    start="$(field start_us <<<"$out")"
    end="$(awk '!/^#/ && $1 == 1 {print $5}' "$times")"
    awk -v s="$start" -v e="$end" 'BEGIN {printf "%.3f\n", (e - s) / 1000}'
}
startup_pair() { # label: runs both programs $runs times, interleaved; prints both medians, then the game's
    # median of 5 starts with no pictures kept from earlier runs (the first start after an install does that)
    local g="$work/start-game-$1.txt" b="$work/start-bare-$1.txt" c="$work/start-cold-$1.txt"
    : >"$g"; : >"$b"; : >"$c"
    for _ in $(seq "$runs"); do
        first_frame_ms "$bare" ${2:-} >>"$b"
        first_frame_ms "$game" ${2:-} >>"$g"
    done
    for _ in 1 2 3 4 5; do
        rm -rf "$XDG_CACHE_HOME/ravlo"
        first_frame_ms "$game" ${2:-} >>"$c"
    done
    echo "$(median <"$g") $(median <"$b") $(median <"$c")"
}
note "1. first frame, headless ($runs runs each) ..."
read -r start_game start_bare start_game_first < <(startup_pair headless --headless)
start_window_game="" start_window_bare="" start_window_first=""
if [ "$window" = 1 ]; then
    note "1. first frame, in a window ($runs runs each) ..."
    if [ -n "${DISPLAY:-}" ]; then
        read -r start_window_game start_window_bare start_window_first < <(startup_pair window "")
    elif command -v xvfb-run >/dev/null; then
        { declare -p runproc game bare work runs; declare -f first_frame_ms startup_pair median field
          echo 'startup_pair window ""'; } >"$work/window.sh"
        read -r start_window_game start_window_bare start_window_first < <(xvfb-run -a -s "-screen 0 1920x1080x24" bash "$work/window.sh")
    fi
fi

# 2. CPU per frame in "Main" during the drag, against the bare program drawing the same quads.
note "2. CPU per frame during the drag ..."
hold_frames=600
cat "$scripts/drag.txt" "$scripts/hold.txt" >"$work/drag-hold.txt"
"$game" --script "$work/drag-hold.txt" --out "$work/drag-out" --frame-times "$work/drag-frames.txt" >>"$log" 2>&1 ||
    { note "the drag script failed (see $work/drag-out)"; tail -20 "$log" >&2; exit 1; }
cpu_game="$(awk '!/^#/ {print $3}' "$work/drag-frames.txt" | tail -n "$hold_frames" | median)"
"$gamebench" --draw-list "$work/draw-list.txt" >"$work/draw-list.out" 2>>"$log"
quads="$(field quads <"$work/draw-list.out")"
"$bare" --headless --content "$source_dir" --draw "$work/draw-list.txt" --frames $((hold_frames + 60)) \
    --frame-times "$work/bare-draw-frames.txt"
cpu_bare="$(awk '!/^#/ && $1 > 60 {print $3}' "$work/bare-draw-frames.txt" | median)"

# 3. Instructions per frame step (no drawing) under callgrind, and the step's native time.
note "3. frame step under callgrind ..."
steps=120
step_instructions() { # out-name [--items K]: instructions per frame step of the drag under callgrind
    valgrind --tool=callgrind --instr-atstart=no --callgrind-out-file="$work/$1.out" \
        "$gamebench" --callgrind-steps "$steps" "${@:2}" >>"$log" 2>&1
    awk -v n="$steps" '/^totals:/ {printf "%d", $2 / n}' "$work/$1.out"
}
ir_per_step="-" ir_items_20="-" ir_items_99="-"
if command -v valgrind >/dev/null; then
    ir_per_step="$(step_instructions callgrind)"
    note "   the same with 20 and with 99 items in every panel ..."
    ir_items_20="$(step_instructions callgrind-20 --items 20)"
    ir_items_99="$(step_instructions callgrind-99 --items 99)"
fi
note "   Google Benchmark cases ..."
"$gamebench" --benchmark_format=csv --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_min_time=0.5 >"$work/gbench.csv" 2>>"$log"
bench_median() { awk -F, -v n="\"$1_median\"" '$1 == n {printf "%.3f", $4}' "$work/gbench.csv"; } # cpu_time
step_us="$(bench_median MainFrameStep)"
frame_us="$(bench_median MainFrame)"
find_ns="$(bench_median FindByName)"

# 4 and 5. The scripted session: its longest frame and its peak resident memory.
note "4. the scripted session (3 runs) ..."
longest=() busiest=() rss=()
for i in 1 2 3; do
    out="$("$runproc" "$game" --script "$scripts/session.txt" --out "$work/session-out" \
        --frame-times "$work/session-$i.txt")"
    [ "$(field exit <<<"$out")" = 0 ] || { note "the session script failed"; exit 1; }
    longest+=("$(awk '!/^#/ {if ($2 > m) {m = $2; f = $1}} END {printf "%.2f %d\n", m, f}' "$work/session-$i.txt")")
    busiest+=("$(awk '!/^#/ {if ($4 > m) {m = $4; f = $1}} END {printf "%.2f %d\n", m, f}' "$work/session-$i.txt")")
    rss+=("$(field maxrss_kb <<<"$out")")
done
longest_ms="$(printf '%s\n' "${longest[@]}" | awk '{print $1}' | median)"
longest_frame="$(printf '%s\n' "${longest[@]}" | sort -g | sed -n 2p | awk '{print $2}')"
busiest_ms="$(printf '%s\n' "${busiest[@]}" | awk '{print $1}' | median)"
busiest_frame="$(printf '%s\n' "${busiest[@]}" | sort -g | sed -n 2p | awk '{print $2}')"
session_frames="$(awk '!/^#/' "$work/session-1.txt" | wc -l)"
rss_game="$(printf '%s\n' "${rss[@]}" | median)"
note "5. memory floor: the bare program with the session's sprites loaded ..."
"$gamebench" --sprite-list "$work/sprite-list.txt" "$scripts/session.txt" >"$work/sprite-list.out" 2>>"$log"
sprites="$(field sprites <"$work/sprite-list.out")"
rss_bare=()
for i in 1 2 3; do
    out="$("$runproc" "$bare" --headless --content "$source_dir" --load "$work/sprite-list.txt" --frames 60)"
    rss_bare+=("$(field maxrss_kb <<<"$out")")
done
rss_bare="$(printf '%s\n' "${rss_bare[@]}" | median)"

# 6. Installed size: the install rules into a temporary prefix, stripped as the package is.
note "6. installed size ..."
prefix="$work/prefix"
install_note="cmake --install --strip"
bindir="$(sed -n 's/^CMAKE_INSTALL_BINDIR:PATH=//p' "$build/CMakeCache.txt")"
if cmake --install "$build" --prefix "$prefix" --strip >>"$log" 2>&1 && [ -x "$prefix/$bindir/ravlo" ]; then
    size_total="$(du -sb "$prefix" | awk '{print $1}')"
    size_binary="$(stat -c %s "$prefix/$bindir/ravlo")"
else
    install_note="no install rules: binary + data/ + scenes/"
    size_binary="$(stat -c %s "$game")"
    size_total=$((size_binary + $(du -sb "$source_dir/data" "$source_dir/scenes" | awk '{s += $1} END {print s}')))
fi
size_data=$((size_total - size_binary))

# 7. CPU while the window is hidden for 10 s: the real window where there is a display or xvfb-run.
note "7. CPU while the window is hidden (10 s) ..."
hidden=("$build/bench/ravlo_hidden" 10)
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
    hidden=(xvfb-run -a -s "-screen 0 1920x1080x24" "${hidden[@]}")
fi
hidden_out="$("${hidden[@]}" 2>>"$log")" || { note "the hidden-window run failed"; tail -20 "$log" >&2; exit 1; }
hidden_cpu="$(field cpu_percent <<<"$hidden_out")"
hidden_driver="$(field driver <<<"$hidden_out")"

# The table.
mb() { awk -v b="$1" 'BEGIN {printf "%.2f MB", b / 1e6}'; }
row() { printf '| %s | %s | %s | %s | %s | %s |\n' "$@"; }
echo
echo "Ravlo performance, $(date -u +%Y-%m-%d) on $(nproc) CPUs ($(uname -m)), release build;" \
    "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
echo
row "figure" "game" "floor" "ratio" "goal" "verdict"
row "---" "---" "---" "---" "---" "---"
if [ -n "$start_window_game" ]; then
    r="$(ratio "$start_window_game" "$start_window_bare")"
    row "1. first frame in a window (median of $runs)" \
        "$start_window_game ms (with nothing kept from earlier runs: $start_window_first ms)" \
        "$start_window_bare ms (bare)" "$r×" "≤ 1.3×" "$(verdict "$r" 1.3)"
else
    row "1. first frame in a window" "not measured (--no-window)" "" "" "≤ 1.3×" "-"
fi
r="$(ratio "$start_game" "$start_bare")"
row "1. the same, headless (median of $runs)" "$start_game ms (nothing kept: $start_game_first ms)" \
    "$start_bare ms (bare, clears an off-screen surface)" "$r×" "(information)" "-"
r="$(ratio "$cpu_game" "$cpu_bare")"
row "2. CPU per frame, drag in \"Main\" ($quads quads)" "$cpu_game ms" "$cpu_bare ms (bare, same quads)" "$r×" "≤ 1.3×" \
    "$(verdict "$r" 1.3)"
step_share="$(awk -v s="$step_us" 'BEGIN {printf "%.2f", s / 16666.7 * 100}')"
row "3. frame step, no drawing" "$ir_per_step instructions; $step_us µs" "16.67 ms (a 60 fps frame)" "$step_share %" \
    "< 1 %" "$(verdict "$step_share" 0.9999)"
r="$(ratio "$ir_items_99" "$ir_items_20")"
row "3. the same with 99 items in every panel" "$ir_items_99 instructions" "$ir_items_20 (20 items in every panel)" \
    "$r×" "≤ 1.05× (items out of view cost nothing)" "$([ "$r" = - ] && echo - || verdict "$r" 1.05)"
row "4. longest frame of the session ($session_frames frames; median of 3)" \
    "$longest_ms ms wall (frame $longest_frame); main thread's CPU at most $busiest_ms ms (frame $busiest_frame)" \
    "33.3 ms (2 frames)" \
    "$(ratio "$longest_ms" 33.333)" "< 1" "$(verdict "$longest_ms" 33.33)"
r="$(ratio "$rss_game" "$rss_bare")"
row "5. peak memory of the session" "$((rss_game / 1024)) MB" "$((rss_bare / 1024)) MB (bare, $sprites sprites)" "$r×" \
    "≤ 1.5×" "$(verdict "$r" 1.5)"
r="$(ratio "$size_total" 8000000)"
row "6. installed size ($install_note)" "$(mb "$size_total")" "8 MB" "$r" "< 1" "$(verdict "$size_total" 7999999)"
row "7. CPU while the window is hidden for 10 s (video driver $hidden_driver)" "$hidden_cpu % of a core" \
    "0 % (asleep)" "-" "< 1 %" "$(verdict "$hidden_cpu" 0.9999)"
echo
echo "Game benchmarks (Google Benchmark, CPU time, median of 5): MainFrame $frame_us µs, MainFrameStep $step_us µs," \
    "FindByName $find_ns ns per 8 lookups. Installed: binary $(mb "$size_binary"), the rest $(mb "$size_data")."
