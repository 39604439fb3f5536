#!/usr/bin/env bash
# The long random-touch soak: builds the soak runner in release, copies data/ and scenes/ to a snapshot
# (so files edited meanwhile do not change the game under the run) and runs SEEDS seeds of EVENTS events
# each, JOBS at a time. Each seed's output goes to build/soak/seed-N.txt, the first invariant failure of
# a seed (world dump and the actions before it) to build/soak/failures/.
#
#   tools/soak.sh [SEEDS [EVENTS [FIRST_SEED]]]      defaults: 10 seeds, 1000000 events, seed 1
#   JOBS=4 tools/soak.sh                              parallel runs (default: half the processors)
set -euo pipefail
cd "$(dirname "$0")/.."
seeds=${1:-10}
events=${2:-1000000}
first=${3:-1}
jobs=${JOBS:-$(($(nproc) / 2 > 0 ? $(nproc) / 2 : 1))}
out=build/soak

cmake -S . -B build/soak-release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/soak-release --target ravlo_soak
mkdir -p "$out/failures"
rm -rf "$out/content"
mkdir -p "$out/content"
cp -r data scenes "$out/content/"

run_seed() {
    build/soak-release/tests/soak/ravlo_soak --seed "$1" --events "$events" --content "$out/content" \
        --dump "$out/failures" >"$out/seed-$1.txt" 2>&1
    echo "seed $1: exit $? ($(tail -n 1 "$out/seed-$1.txt"))"
}
export -f run_seed
export events out
seq "$first" $((first + seeds - 1)) | xargs -P "$jobs" -I{} bash -c 'run_seed {}'

echo
grep -h "invariant failures, " "$out"/seed-*.txt
if grep -L "^soak: 1 seed(s), 0 invariant failures" "$out"/seed-*.txt | grep -q .; then
    echo "soak: FAILED (see $out/seed-*.txt and $out/failures/)"
    exit 1
fi
echo "soak: $seeds seed(s) x $events events, 0 crashes, 0 invariant failures"
