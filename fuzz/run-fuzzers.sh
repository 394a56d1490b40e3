#!/usr/bin/env bash
# Builds the fuzz targets with Debian's clang and libFuzzer (AddressSanitizer
# and UndefinedBehaviorSanitizer on) and runs each for a bounded time.
# Not part of the test run or CI.
#
#   fuzz/run-fuzzers.sh [SECONDS_PER_TARGET] [TARGET...]
#
# Targets: wave_inspector_fuzz mp3_reader_fuzz tags_fuzz cddb_response_fuzz
# musicbrainz_json_fuzz (default: all).
# Builds in build/fuzz; corpora live in build/fuzz/corpus/<target>, seeded
# with small files made by sox and lame when they are installed. Findings
# (crash-*, leak-*, timeout-*) are written to build/fuzz/findings/.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(wave_inspector_fuzz mp3_reader_fuzz tags_fuzz cddb_response_fuzz musicbrainz_json_fuzz)

if ! command -v clang++ >/dev/null; then
    echo "clang++ is needed: apt-get install clang" >&2
    exit 2
fi

out=build/fuzz
mkdir -p "$out/obj" "$out/findings"
flags=(-std=c++20 -O1 -g -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined -Isrc -Ifuzz)
read -r -a pkg <<< "$(pkg-config --cflags libmpg123 taglib)"
read -r -a libs <<< "$(pkg-config --libs libmpg123 taglib)"

objects=()
# The import's answer parsers need neither libcurl nor libdiscid.
import_parsers=(src/import/cddb_response.cpp src/import/disc_names.cpp src/import/text_encoding.cpp
                src/import/musicbrainz_response.cpp)
for src in src/base/*.cpp src/audio/*.cpp "${import_parsers[@]}"; do
    obj="$out/obj/$(echo "$src" | tr / _).o"
    if [ ! -f "$obj" ] || [ "$src" -nt "$obj" ]; then
        clang++ "${flags[@]}" "${pkg[@]}" -c "$src" -o "$obj"
    fi
    objects+=("$obj")
done

seed_corpus() {
    local dir="$1" kind="$2"
    mkdir -p "$dir"
    [ -n "$(ls -A "$dir")" ] && return 0
    command -v sox >/dev/null || return 0
    local tmp
    tmp=$(mktemp -d)
    sox -n -r 22050 -c 1 -b 16 "$tmp/a.wav" synth 0.3 sine 440 2>/dev/null
    sox -n -r 44100 -c 2 -b 16 "$tmp/b.wav" synth 0.2 sine 440 2>/dev/null
    if [ "$kind" = wav ]; then
        cp "$tmp"/*.wav "$dir"/
    elif command -v lame >/dev/null; then
        lame --quiet -b 32 --tt Title --ta Artist "$tmp/a.wav" "$dir/a.mp3"
        lame --quiet -V 6 --id3v1-only --tt Title "$tmp/b.wav" "$dir/b.mp3"
    fi
    rm -rf "$tmp"
}

# A few answers of each kind to start from.
seed_answers() {
    local dir="$1" kind="$2"
    mkdir -p "$dir"
    [ -n "$(ls -A "$dir")" ] && return 0
    if [ "$kind" = cddb ]; then
        printf '200 rock 1f02d803 Artist / Album\r\n' > "$dir/200"
        printf '211 Found inexact matches\r\nrock 1f02d803 A / B\r\njazz 2a02d804 C\r\n.\r\n' > "$dir/211"
        printf '210 rock 1f02d803\r\n# xmcd\r\nDTITLE=A / B\r\nDTITLE=C\r\nTTITLE0=One\r\nTTITLE0=More\r\n.\r\n' > "$dir/210"
    else
        printf '{"releases":[{"id":"r","title":"T","country":"GB","date":"2000","artist-credit":[{"name":"A","joinphrase":" & "},{"name":"B"}],"media":[{"track-count":6,"discs":[{"id":"49HHV7Eb8UKF3aQiNmu1GR8vKTY-"}],"tracks":[{"position":1,"title":"One"},{"position":2,"recording":{"title":"Two"}}]}]}]}' > "$dir/one"
        printf '{"release-count":0,"releases":[]}' > "$dir/none"
    fi
}

status=0
for target in "${targets[@]}"; do
    clang++ "${flags[@]}" -fsanitize=fuzzer "${pkg[@]}" "fuzz/$target.cpp" "${objects[@]}" "${libs[@]}" \
        -o "$out/$target"
    case "$target" in
        wave_inspector_fuzz) seed_corpus "$out/corpus/$target" wav ;;
        cddb_response_fuzz) seed_answers "$out/corpus/$target" cddb ;;
        musicbrainz_json_fuzz) seed_answers "$out/corpus/$target" json ;;
        *) seed_corpus "$out/corpus/$target" mp3 ;;
    esac
    echo "== $target: ${seconds}s"
    if ! "$out/$target" -max_total_time="$seconds" -max_len=65536 -timeout=20 -rss_limit_mb=4096 \
        -artifact_prefix="$out/findings/$target-" "$out/corpus/$target" 2>"$out/$target.log"; then
        echo "$target found a problem: see $out/$target.log and $out/findings/" >&2
        status=1
    fi
    tail -n 2 "$out/$target.log"
done
exit $status
