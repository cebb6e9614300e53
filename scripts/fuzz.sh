#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the libFuzzer targets with clang in build-fuzz/ and runs each for SECONDS (default 30) from a copy of
# the seed corpus: the hand-made files of fuzz/corpus and files of the project's generator (zindo_gen_people:
# both layouts, both encodings, the edge cases, a data pack). The copy takes what the fuzzer finds; the
# repository stays as it is.
# Exit status: 0 when every target ran clean or clang's fuzzer is not installed (said so), 1 on a crash, a hang,
# a sanitizer report or a build failure.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
build=${FUZZ_BUILD_DIR:-build-fuzz}
if ! command -v clang++ >/dev/null 2>&1 ||
    ! compgen -G "/usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a" >/dev/null; then
    echo "fuzz: skipped, clang++ or its fuzzer runtime (libclang-rt-14-dev) is not installed"
    exit 0
fi
if [[ ! -f $build/build.ninja ]]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DZINDO_FUZZ=ON >/dev/null
fi
cmake --build "$build" --target fuzz_field_reader fuzz_import fuzz_vcard_reader fuzz_separated_reader zindo_gen_people -j "${JOBS:-$(nproc)}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/seeds"
cp fuzz/corpus/* "$work/seeds/"
gen() { ASAN_OPTIONS=detect_leaks=0 "$build/tools/people_file/zindo_gen_people" "$@"; }
gen --count 12 --seed 3 -o "$work/seeds/cp1252.csv"
gen --count 12 --seed 4 --encoding utf-8 -o "$work/seeds/utf8.csv"
gen --count 12 --seed 5 --short -o "$work/seeds/short.csv"
gen --count 70 --seed 6 --edge-cases -o "$work/seeds/edge_cases.csv"
gen --count 80 --seed 7 --edge-cases --short --encoding utf-8 -o "$work/seeds/edge_cases_short_utf8.csv"
gen --count 8 --seed 8 --data-pack -o "$work/seeds/data_pack_generated.csv"
status=0
for target in fuzz_field_reader fuzz_import fuzz_vcard_reader fuzz_separated_reader; do
    mkdir -p "$work/$target"
    cp "$work/seeds/"* "$work/$target/"
    echo "fuzz: $target for ${seconds}s"
    if ! (cd "$work" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        "$OLDPWD/$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
        -print_final_stats=1 "$work/$target" >"$work/$target.log" 2>&1); then
        tail -60 "$work/$target.log"
        # Keep what crashed, so it can be read and turned into a test.
        mkdir -p "$build/findings"
        cp "$work"/crash-* "$work"/timeout-* "$work"/leak-* "$build/findings/" 2>/dev/null || true
        echo "fuzz: $target FAILED (inputs in $build/findings)"
        status=1
    else
        grep -E '^stat::number_of_executed_units|^Done' "$work/$target.log" || true
    fi
done
exit $status
