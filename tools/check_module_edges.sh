#!/usr/bin/env bash
# Checks the module boundaries over the #include lines: every quoted include of engine/, app/, scenario/
# and Assets/ must point at the file's own module or at one it may use, and each third-party library's
# headers may appear only in the one module that wraps it. Prints every offending line; exits 1 if any.
set -euo pipefail
cd "$(dirname "$0")/.."

# module: the modules it may include (besides itself)
allowed='
core:
reflect: core services
services: core
render: core services
ui: core render
physics: core render
animation: core render ui
audio: core services
platform/sdl: core services render reflect platform/linux
platform/linux: core services reflect
headless: core services
engine: core reflect services render ui physics animation audio
game: core reflect services render ui physics animation audio
scenario: core reflect services render ui physics animation audio headless engine
app: core reflect services render ui physics animation audio platform/sdl platform/linux headless engine scenario game
'
# library header prefix: the one module that may include it
libraries='
nlohmann/ reflect
pugixml reflect
SDL platform/sdl
vorbis/ platform/sdl
box2d/ physics
linux/videodev2 platform/linux
libv4l2 platform/linux
zstd.h core
'

git ls-files 'engine/*.h' 'engine/*.cpp' 'app/*.h' 'app/*.cpp' 'scenario/*.h' 'scenario/*.cpp' \
    'Assets/*.h' 'Assets/*.cpp' |
  xargs grep -Hn '^[[:space:]]*#[[:space:]]*include' |
  awk -v allowed="$allowed" -v libraries="$libraries" '
    function moduleOf(path,    parts) {
        split(path, parts, "/")
        if (parts[1] == "Assets" || parts[1] == "Scripts" || parts[1] == "FBS") return "game"
        if (parts[1] != "engine") return parts[1]
        if (parts[2] == "platform") return "platform/" parts[3]
        if (parts[3] == "") return "engine"
        return parts[2]
    }
    BEGIN {
        n = split(allowed, lines, "\n")
        for (i = 1; i <= n; ++i) {
            if (lines[i] == "") continue
            split(lines[i], half, ":")
            known[half[1]] = 1
            m = split(half[2], targets, " ")
            for (j = 1; j <= m; ++j) may[half[1], targets[j]] = 1
        }
        n = split(libraries, lines, "\n")
        for (i = 1; i <= n; ++i) {
            if (lines[i] == "") continue
            split(lines[i], pair, " ")
            owner[pair[1]] = pair[2]
        }
    }
    {
        file = $0; sub(/:.*/, "", file)
        from = moduleOf(file)
        if (!(from in known)) { print file ": unknown module " from; bad = 1; next }
        if (match($0, /#[[:space:]]*include[[:space:]]*"[^"]+"/)) {
            target = substr($0, RSTART, RLENGTH); sub(/^[^"]*"/, "", target); sub(/"$/, "", target)
            to = moduleOf(target)
            if (to != from && !((from, to) in may)) { print $0 "  (" from " may not use " to ")"; bad = 1 }
        } else if (match($0, /<[^>]+>/)) {
            header = substr($0, RSTART + 1, RLENGTH - 2)
            for (prefix in owner)
                if (index(header, prefix) == 1 && owner[prefix] != from) {
                    print $0 "  (only " owner[prefix] " may include " prefix ")"; bad = 1
                }
        }
    }
    END { exit bad }'
