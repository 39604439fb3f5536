#!/usr/bin/env bash
# Builds the release preset and prints the performance table: each figure of the game next to its floor,
# measured in the same run (docs/performance.md explains the figures).
#
#   bench/run.sh [--runs N] [--no-window] [--build DIR]
#   RAVLO_BENCH_SIZES="1280x720 2560x1440" RAVLO_BENCH_MINUTES=10 bench/run.sh   # fewer sizes, a shorter play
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
cmake --preset release -S "$source_dir" -B "$build" -DRAVLO_TESTS=ON -DRAVLO_BENCH=ON >"$log" 2>&1 ||
    { cat "$log" >&2; exit 1; }
# The install rules (figure 6) also need the icons, the documentation files and the packed pictures made.
cmake --build "$build" -j4 --target ravlo ravlo_icons ravlo_docs ravlo_sprites ravlo_bare ravlo_runproc ravlo_game_bench \
    ravlo_hidden ravlo_soak \
    >>"$log" 2>&1 ||
    { tail -40 "$log" >&2; exit 1; }

game="$build/ravlo"
bare="$build/bench/ravlo_bare"
runproc="$build/bench/ravlo_runproc"
gamebench="$build/bench/ravlo_game_bench"
scripts="$source_dir/bench/scripts"
# Headless runs open no audio device; the windowed run opens the real one, as the game on a desktop does.
unset SDL_AUDIODRIVER
# The programs find the content next to themselves only inside the source tree; --build may be elsewhere.
export RAVLO_CONTENT_DIR="$source_dir"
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
startup_pair() { # "bare args" "game args": runs both programs $runs times, interleaved; prints both
    # medians, then the game's median of 5 starts with no pictures kept from earlier runs (the first start
    # after an install does that)
    local g="$work/start-game.txt" b="$work/start-bare.txt" c="$work/start-cold.txt"
    : >"$g"; : >"$b"; : >"$c"
    for _ in $(seq "$runs"); do
        first_frame_ms "$bare" $1 >>"$b"
        first_frame_ms "$game" $2 >>"$g"
    done
    for _ in 1 2 3 4 5; do
        rm -rf "$XDG_CACHE_HOME/ravlo"
        first_frame_ms "$game" $2 >>"$c"
    done
    echo "$(median <"$g") $(median <"$b") $(median <"$c")"
}
first_frame_ir() { # program args...: instructions up to the end of the first presented frame (callgrind,
    # every thread, dumped after the first SDL_RenderPresent)
    local out="$work/cg-first.out"
    rm -f "$out"*
    valgrind --tool=callgrind --dump-after=SDL_RenderPresent --callgrind-out-file="$out" "$@" --frames 1 \
        >/dev/null 2>&1
    awk '/^summary:/ {print $2; found=1; exit} END {if (!found) print "nan"}' "$out.1" 2>/dev/null || echo nan
}
kept_splash_picture() { # renderer: the kept picture the game's first frame reads (the largest file it used)
    touch "$work/first-marker"
    sleep 0.05
    "$game" --renderer="$1" --frames 1 >/dev/null 2>&1
    find "$XDG_CACHE_HOME/ravlo/pictures" -name '*.pixels' -newer "$work/first-marker" -printf '%s %p\n' \
        2>/dev/null | sort -n | tail -1 | cut -d' ' -f2
}
window_figures() { # renderer (auto, gl or software): one line "RENDERER-DRAWING first_game first_bare
    # first_cold cpu_ms maxrss_kb ir_game ir_bare": the start-up pair against the bare program on the
    # renderer the game chose, showing the picture the game's first frame shows, then the game's median
    # CPU per frame (frames 150 to 400: the chooser, every frame drawn) and its peak memory over 400
    # frames, then the instructions of both up to their first frame
    local out chosen
    out="$("$runproc" --keep-output "$game" --renderer="$1" --frames 400 --frame-times "$work/window-frames.txt" 2>&1)"
    chosen="$(sed -n 's/.*renderer: \([a-z0-9]*\) .*/\1/p' <<<"$out" | head -1)"
    local cpu rss bare_renderer=gl picture bare_args
    cpu="$(awk '!/^#/ && $1 > 150 {print $3}' "$work/window-frames.txt" | median)"
    rss="$(field maxrss_kb <<<"$out")"
    [ "$chosen" = software ] && bare_renderer=software
    picture="$(kept_splash_picture "$1")"
    bare_args="--renderer $bare_renderer${picture:+ --picture $picture}"
    local ir_game ir_bare
    ir_game="$(first_frame_ir "$game" --renderer="$1")"
    ir_bare="$(first_frame_ir "$bare" $bare_args)"
    echo "$chosen $(startup_pair "$bare_args" "--renderer=$1") $cpu $rss $ir_game $ir_bare"
}
window_rows() { for r in auto gl software; do echo "$r $(window_figures "$r")"; done; }
note "1. first frame, headless ($runs runs each) ..."
read -r start_game start_bare start_game_first < <(startup_pair --headless --headless)
window_lines=""
if [ "$window" = 1 ]; then
    note "1. in a window, each renderer: first frame ($runs runs each), CPU and memory ..."
    if [ -n "${DISPLAY:-}" ]; then
        window_lines="$(window_rows)"
    elif command -v xvfb-run >/dev/null; then
        { declare -p runproc game bare work runs; declare -f first_frame_ms first_frame_ir kept_splash_picture startup_pair window_figures window_rows median field
          echo 'window_rows'; } >"$work/window.sh"
        window_lines="$(xvfb-run -a -s "-screen 0 1920x1080x24" bash "$work/window.sh")"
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
# One case a run: the CSV reporter wants every case to have the same counters.
for case in MainFrame MainFrameStep FindByName AlbumOpen; do
    "$gamebench" --benchmark_filter="^$case\$" --benchmark_format=csv --benchmark_repetitions=5 \
        --benchmark_report_aggregates_only=true --benchmark_min_time=0.5 >>"$work/gbench.csv" 2>>"$log"
done
bench_median() { awk -F, -v n="\"$1_median\"" '$1 == n {printf "%.3f", $4}' "$work/gbench.csv"; } # cpu_time
step_us="$(bench_median MainFrameStep)"
frame_us="$(bench_median MainFrame)"
find_ns="$(bench_median FindByName)"
album_time="$(awk -F, '$1 == "\"AlbumOpen_median\"" {printf "%.3f %s", $4, $5}' "$work/gbench.csv")"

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
bindir="$(sed -n 's/^CMAKE_INSTALL_BINDIR:PATH=//p' "$build/CMakeCache.txt")"
cmake --install "$build" --prefix "$prefix" --strip >>"$log" 2>&1 && [ -x "$prefix/$bindir/ravlo" ] ||
    { note "the install into $prefix failed"; tail -20 "$log" >&2; exit 1; }
size_total="$(du -sb "$prefix" | awk '{print $1}')"
size_binary="$(stat -c %s "$prefix/$bindir/ravlo")"
size_data=$((size_total - size_binary))

# 7. CPU at rest for 10 s, in the real window where there is a display or xvfb-run: the window hidden, and
# a still screen ("Main", the child dressed, no finger) at 1920x1080 on each renderer, with the
# instructions of a still frame headless (callgrind) beside it.
rest() { # ravlo_hidden args...: its line
    local args=("$build/bench/ravlo_hidden" "$@")
    if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
        args=(xvfb-run -a -s "-screen 0 1920x1080x24" "${args[@]}")
    fi
    "${args[@]}" 2>>"$log"
}
note "7. CPU while the window is hidden (10 s) ..."
hidden_out="$(rest 10)" || { note "the hidden-window run failed"; tail -20 "$log" >&2; exit 1; }
hidden_cpu="$(field cpu_percent <<<"$hidden_out")"
hidden_driver="$(field driver <<<"$hidden_out")"
note "7. CPU of a still screen (10 s, each renderer) ..."
still_lines=()
for renderer in software gl; do
    out="$(rest 10 --still "$scripts/still.txt" --window=1920x1080 --renderer=$renderer)" ||
        { note "the still-screen run failed"; tail -20 "$log" >&2; exit 1; }
    still_lines+=("$renderer $(field cpu_percent <<<"$out") $(field driver <<<"$out") $(field renderer <<<"$out")")
done

# 8. Screen sizes: the drag (instructions a frame under callgrind beside its CPU time, each next to the
# bare program drawing the same quads at that size), the photo page's instructions, and the session's
# frame times and memory.
note "8. screen sizes: the drag, the photo page and the session at each size ..."
sizes="${RAVLO_BENCH_SIZES:-1280x720 1920x1080 2560x1440 3840x2160}"
cg_frames=20
callgrind_ir() { # out-file program args...: instructions per measured frame
    local out="$1"; shift
    valgrind --tool=callgrind --instr-atstart=no --callgrind-out-file="$out" "$@" >>"$log" 2>&1
    awk -v n="$cg_frames" '/^totals:/ {printf "%.1f", $2 / n / 1e6}' "$out"
}
# Figure 7's still screen headless, in instructions a frame (the step and the draw list; nothing drawn).
still_ir="$(callgrind_ir "$work/cg-still.out" "$gamebench" --callgrind-frames "$cg_frames" "$scripts/still.txt" 1920x1080)"
p99() { sort -g | awk '{v[NR]=$1} END {if (NR==0) print "nan"; else {i=int(NR*0.99+0.5); if (i<1) i=1; print v[i]}}'; }
size_lines=()
for size in $sizes; do
    d="$work/size-$size"; mkdir -p "$d"
    "$gamebench" --draw-list "$d/list.txt" "$scripts/drag.txt" "$size" "$cg_frames" >/dev/null 2>>"$log"
    "$game" --window "$size" --script "$work/drag-hold.txt" --out "$d/drag-out" --frame-times "$d/drag.txt" >>"$log" 2>&1
    "$bare" --headless --window "$size" --content "$source_dir" --draw "$d/list.txt" --frames $((hold_frames + 60)) \
        --frame-times "$d/bare.txt"
    g_cpu="$(awk '!/^#/ {print $4}' "$d/drag.txt" | tail -n "$hold_frames" | median)"
    g_p99="$(awk '!/^#/ {print $2}' "$d/drag.txt" | tail -n "$hold_frames" | p99)"
    b_cpu="$(awk '!/^#/ && $1 > 60 {print $4}' "$d/bare.txt" | median)"
    g_ir="-" w_ir="-" b_ir="-" p_ir="-"
    if command -v valgrind >/dev/null; then
        g_ir="$(callgrind_ir "$d/cg-game.out" "$gamebench" --callgrind-frames "$cg_frames" "$scripts/drag.txt" "$size")"
        w_ir="$(callgrind_ir "$d/cg-whole.out" "$gamebench" --callgrind-frames "$cg_frames" "$scripts/drag.txt" "$size" whole)"
        b_ir="$(callgrind_ir "$d/cg-bare.out" "$bare" --headless --window "$size" --content "$source_dir" \
            --draw "$d/list.txt" --frames "$cg_frames")"
        p_ir="$(callgrind_ir "$d/cg-photo.out" "$gamebench" --callgrind-frames "$cg_frames" "$scripts/photo_page.txt" "$size")"
    fi
    out="$("$runproc" "$game" --window "$size" --script "$scripts/session.txt" --out "$d/session-out" \
        --frame-times "$d/session.txt")"
    s_long="$(awk '!/^#/ {if ($4 > m) m = $4} END {printf "%.2f", m}' "$d/session.txt")"
    s_p99="$(awk '!/^#/ {print $2}' "$d/session.txt" | p99)"
    size_lines+=("$size $g_ir $w_ir $b_ir $g_cpu $b_cpu $g_p99 $p_ir $s_long $s_p99 $(field maxrss_kb <<<"$out")")
done

# 8. Session length: random play from the splash (the soak's monkey, invariants checked every frame),
# the resident memory after each game minute; it must not creep once the play has seen every room.
minutes="${RAVLO_BENCH_MINUTES:-60}"
note "8. session length: $minutes minutes of random play ..."
"$runproc" --keep-output "$build/tests/soak/ravlo_soak" --seed 7 --minutes "$minutes" --window 1280x720 \
    >"$work/soak.txt" 2>>"$log" || { note "the random play failed"; tail -20 "$work/soak.txt" >&2; exit 1; }
rss_at() { awk -v m="$1" '$1 == "soak:" && $2 == "minute" && $3 == m ":" {print $9}' "$work/soak.txt"; }
soak_curve=""
for m in 1 10 30 60; do
    [ "$m" -le "$minutes" ] && soak_curve="$soak_curve${soak_curve:+, }$m min: $(rss_at "$m") MiB"
done
soak_loads="$(awk '$1 == "soak:" && $2 == "minute" {n = $6} END {print n}' "$work/soak.txt")"
# The highest reading of each half, as information: it swings by tens of MiB with the room, box or page
# open at the minute's end.
half_peak() { awk -v h=$((minutes / 2)) -v second="$1" '$1 == "soak:" && $2 == "minute" {
    m = $3 + 0; if ((second && m > h || !second && m <= h) && $9 > p) p = $9 } END {print p + 0}' "$work/soak.txt"; }
peak_first="$(half_peak 0)"
peak_last="$(half_peak 1)"
# Creep: the soak's samples at one point of play (a second after each load of the dressing room), past
# the first tenth of the play (which fills the rooms' pictures). Prints the samples taken, the mean of
# each half, their ratio, and the least-squares slope in MiB an hour with its standard error; field 8 is
# the resident memory, field 11 the heap in use.
creep() { awk -v minutes="$minutes" -v col="$1" '$1 == "soak:" && $2 == "sample" && $5 == "minute" {
    t = $6 / 60; if (t < minutes / 600) next
    v = $col + 0; n++; st += t; sv += v; stt += t * t; stv += t * v; ts[n] = t; vs[n] = v
    if (t <= minutes / 120) { a += v; na++ } else { b += v; nb++ } }
    END { if (n < 3 || !na || !nb) { print n, 0, 0, 0, 0, 0; exit }
        sxx = stt - st * st / n; k = (stv - st * sv / n) / sxx; c = (sv - k * st) / n
        for (i = 1; i <= n; i++) { r = vs[i] - c - k * ts[i]; rr += r * r }
        printf "%d %.1f %.1f %.3f %.1f %.1f\n", n, a / na, b / nb, (b / nb) / (a / na), k, sqrt(rr / (n - 2) / sxx) }' \
    "$work/soak.txt"; }
read -r samples rss_first rss_last rss_ratio rss_slope rss_spread <<<"$(creep 8)"
read -r _ live_first live_last _ live_slope live_spread <<<"$(creep 11)"
soak_peak_kb="$(field maxrss_kb <"$work/soak.txt")"

# The table.
mb() { awk -v b="$1" 'BEGIN {printf "%.2f MB", b / 1e6}'; }
row() { printf '| %s | %s | %s | %s | %s | %s |\n' "$@"; }
echo
echo "Ravlo performance, $(date -u +%Y-%m-%d) on $(nproc) CPUs ($(uname -m)), release build;" \
    "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
echo
row "figure" "game" "floor" "ratio" "goal" "verdict"
row "---" "---" "---" "---" "---" "---"
if [ -n "$window_lines" ]; then
    while read -r asked chosen first_game first_bare first_cold cpu rss ir_game ir_bare; do
        r="$(ratio "$first_game" "$first_bare")"
        row "1. first frame in a window, --renderer=$asked (draws with $chosen; median of $runs)" \
            "$first_game ms (with nothing kept from earlier runs: $first_cold ms); $ir_game instructions" \
            "$first_bare ms (bare, $chosen, the same picture); $ir_bare instructions ($(ratio "$ir_game" "$ir_bare")×)" \
            "$r×" "≤ 1.1×" "$(verdict "$r" 1.1)"
        row "1. the same window: CPU per frame in the chooser, peak memory over 400 frames" \
            "$cpu ms; $((rss / 1024)) MB" "-" "-" "(information: the renderers side by side)" "-"
    done <<<"$window_lines"
else
    row "1. first frame in a window" "not measured (--no-window)" "" "" "≤ 1.1×" "-"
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
    "16.7 ms of main-thread CPU (a 60 fps frame)" \
    "$(ratio "$busiest_ms" 16.667)" "< 1" "$(verdict "$busiest_ms" 16.66)"
r="$(ratio "$rss_game" "$rss_bare")"
row "5. peak memory of the session" "$((rss_game / 1024)) MB" "$((rss_bare / 1024)) MB (bare, $sprites sprites)" "$r×" \
    "≤ 1.5×" "$(verdict "$r" 1.5)"
r="$(ratio "$size_total" 5000000)"
row "6. installed size (cmake --install --strip)" "$(mb "$size_total")" "5 MB" "$r" "≤ 1" "$(verdict "$size_total" 5000000)"
row "7. CPU while the window is hidden for 10 s (video driver $hidden_driver)" "$hidden_cpu % of a core" \
    "0 % (asleep)" "-" "< 1 %" "$(verdict "$hidden_cpu" 0.9999)"
for line in "${still_lines[@]}"; do
    read -r renderer cpu driver drawn_by <<<"$line"
    if [ "$renderer" = software ]; then
        row "7. CPU of a still screen for 10 s: \"Main\", the child dressed, no finger, 1920x1080, --renderer=software ($driver, draws with $drawn_by; a still frame headless: $still_ir M instructions)" \
            "$cpu % of a core" "0 % (asleep)" "-" "≤ 10 %" "$(verdict "$cpu" 10)"
    else
        row "7. the same still screen, --renderer=$renderer (draws with $drawn_by: the whole frame every time)" \
            "$cpu % of a core" "0 % (asleep)" "-" "(information)" "-"
    fi
done
# Too short a play for samples in both halves gives no verdict.
r="-" r_verdict="-"
[ "$rss_first" != 0 ] && r="$(printf '%.2f' "$rss_ratio")" r_verdict="$(verdict "$r" 1.05)"
row "8. session length: resident memory in $minutes minutes of random play at 1280x720 ($soak_loads scene loads)" \
    "the resident memory a second into the dressing room, $samples loads from minute $((minutes / 10)) on: $rss_last MiB on average in the second half, $rss_slope ± $rss_spread MiB an hour (least squares); the heap in use there $live_first → $live_last MiB, $live_slope ± $live_spread MiB an hour. Each minute's end: $soak_curve; the highest reading $peak_first MiB in the first half, $peak_last MiB in the second; at most $((soak_peak_kb / 1024)) MiB" \
    "$rss_first MiB (the first half's samples on average)" "$r×" "≤ 1.05× (no creep)" "$r_verdict"
echo
echo "Screen sizes (headless, SDL's software renderer: the drawing of a window without a graphics card;"
echo "instructions under callgrind, $cg_frames frames; times are the main thread's CPU, median of $hold_frames frames):"
echo
row "size" "drag: instructions a frame as the game draws it (only where it changed); drawn whole (bare, ratio)" "drag: CPU a frame (bare); p99 wall" "photo page: instructions a frame" \
    "session: longest frame (main thread CPU); p99 wall" "session: peak memory"
row "---" "---" "---" "---" "---" "---"
for line in "${size_lines[@]}"; do
    read -r size g_ir w_ir b_ir g_cpu b_cpu g_p99 p_ir s_long s_p99 s_rss <<<"$line"
    goal=""
    [ "$size" = 2560x1440 ] && goal=" (goal < 16.7: $(verdict "$g_p99" 16.7))"
    row "$size" "$g_ir M; $w_ir M ($b_ir M, $(ratio "$w_ir" "$b_ir")×; goal ≤ 1.1×)" "$g_cpu ms ($b_cpu ms); $g_p99 ms$goal" \
        "$p_ir M" "$s_long ms; $s_p99 ms" "$((s_rss / 1024)) MB"
done
echo
echo "Game benchmarks (Google Benchmark, CPU time, median of 5): MainFrame $frame_us µs, MainFrameStep $step_us µs," \
    "FindByName $find_ns ns per 8 lookups, AlbumOpen $album_time (a hundred photos). Installed: binary $(mb "$size_binary"), the rest $(mb "$size_data")."
