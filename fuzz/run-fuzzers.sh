#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/CMakeLists.txt with Debian's clang and
# libFuzzer (AddressSanitizer and UndefinedBehaviorSanitizer on) in
# build/fuzz, and runs each for a bounded time. scripts/run-tests.sh runs
# every target for a few seconds; longer runs are made by hand.
#
#   fuzz/run-fuzzers.sh [SECONDS_PER_TARGET] [TARGET...]
#
# Corpora live in build/fuzz/corpus/<target>, seeded with small files
# (sox and lame make the audio ones when they are installed); a file
# fuzz/<target>.dict is handed to the target as its dictionary. Findings
# (crash-*, leak-*, timeout-*) are written to build/fuzz/findings/; the
# script exits 1 when a target finds one or no longer builds.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
shift || true

if ! command -v clang++ >/dev/null; then
    echo "clang++ is needed: apt-get install clang libclang-rt-dev" >&2
    exit 2
fi

out=build/fuzz
mkdir -p "$out/findings"
build() {
    if ! "$@" >"$out/build.log" 2>&1; then
        tail -n 40 "$out/build.log" >&2
        echo "the fuzz targets do not build: see $out/build.log" >&2
        exit 1
    fi
}
# -O1 with line tables only: a smoke run needs speed of building more than of running.
build env CC=clang CXX=clang++ cmake -S . -B "$out" -DCMAKE_BUILD_TYPE=None -DCMAKE_C_FLAGS=-O1 -DCMAKE_CXX_FLAGS=-O1 -DSONATRIX_FUZZ=ON \
    -DSONATRIX_GUI=OFF -DSONATRIX_TESTS=OFF
targets=("$@")
[ ${#targets[@]} -eq 0 ] && mapfile -t targets < "$out/fuzz_targets.txt"
build cmake --build "$out" -j"$(nproc)" --target "${targets[@]}"

seed_corpus() {
    local target="$1" dir="$out/corpus/$1"
    mkdir -p "$dir"
    [ -n "$(ls -A "$dir")" ] && return 0
    case "$target" in
        cue_image_loader_fuzz)
            printf 'FILE "a.bin" BINARY\n  TRACK 01 AUDIO\n    TITLE "One"\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 00 00:00:10\n    INDEX 01 00:00:20\n' > "$dir/two-tracks.cue"
            printf 'CATALOG 0731454010320\nCDTEXTFILE "a.cdt"\nFILE "a.bin" BINARY\n  TRACK 01 AUDIO\n    ISRC GBAYE9900123\n    INDEX 00 00:00:00\n    INDEX 01 00:00:05\n' > "$dir/catalog.cue" ;;
        ini_profile_fuzz)
            printf '; comment\n[Section]\nKey = value\nnumber=42\n\n[Other]\nx=\n' > "$dir/settings.ini" ;;
        cddb_response_fuzz)
            printf '200 rock 1f02d803 Artist / Album\r\n' > "$dir/200"
            printf '211 Found inexact matches\r\nrock 1f02d803 A / B\r\njazz 2a02d804 C\r\n.\r\n' > "$dir/211"
            printf '210 rock 1f02d803\r\n# xmcd\r\nDTITLE=A / B\r\nDTITLE=C\r\nTTITLE0=One\r\nTTITLE0=More\r\n.\r\n' > "$dir/210" ;;
        musicbrainz_json_fuzz)
            printf '{"releases":[{"id":"r","title":"T","country":"GB","date":"2000","artist-credit":[{"name":"A","joinphrase":" & "},{"name":"B"}],"media":[{"track-count":6,"discs":[{"id":"49HHV7Eb8UKF3aQiNmu1GR8vKTY-"}],"tracks":[{"position":1,"title":"One"},{"position":2,"recording":{"title":"Two"}}]}]}]}' > "$dir/one"
            printf '{"release-count":0,"releases":[]}' > "$dir/none" ;;
        playlist_reader_fuzz)
            printf '#EXTM3U\n#EXTINF:10,A\nmusic/a.mp3\r\nC:\\Music\\b.wav\nfile:///srv/m%%C3%%BCsic/c.flac\n\xe9t\xe9.mp3\n' > "$dir/mixed.m3u"
            printf '[playlist]\nFile1=a.mp3\nTitle1=A\nFile2=http://example.org/s\nNumberOfEntries=2\n' > "$dir/list.pls" ;;
        cd_text_reader_fuzz)
            # Title packs "Album", "One", "Two" and a performer pack, CRCs right.
            printf '\x00\x38\x00\x00\x80\x00\x00\x00\x41\x6c\x62\x75\x6d\x00\x4f\x6e\x65\x00\x54\x77\xf6\x70\x80\x02\x01\x00\x6f\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x61\x35\x81\x00\x02\x00\x41\x72\x74\x69\x73\x74\x00\x00\x00\x00\x00\x00\x19\xef' > "$dir/packs" ;;
        vdrive_config_fuzz)
            printf '[Recorder]\nmedium = cd-rw\nspeed = 4\nwrite_modes = sao, raw\nraw_block_types = 1 3\nmin_track_seconds = 4\nsync_cache_fault = 03/0C/00 always\nread_error_lba = 100 once\n\n[Reader]\nwriter = no\nmedium = none\n' > "$dir/vdrive.ini" ;;
        *)
            command -v sox >/dev/null || return 0
            local tmp
            tmp=$(mktemp -d)
            sox -n -r 22050 -c 1 -b 16 "$tmp/a.wav" synth 0.3 sine 440 2>/dev/null
            sox -n -r 44100 -c 2 -b 16 "$tmp/b.wav" synth 0.2 sine 440 2>/dev/null
            if [ "$target" = wave_inspector_fuzz ]; then
                # Every WAVE the inspector takes or names: 8, 24 and 32 bits,
                # float (extensible), Wave64, RF64 and a compressed codec.
                sox -n -r 8000 -c 1 -b 8 "$tmp/c.wav" synth 0.1 sine 440 2>/dev/null
                sox -n -r 96000 -c 2 -b 24 "$tmp/d.wav" synth 0.05 sine 440 2>/dev/null
                sox -n -r 48000 -c 2 -b 32 -e floating-point "$tmp/e.wav" synth 0.05 sine 440 2>/dev/null
                sox -n -r 22050 -c 1 -b 64 -e floating-point "$tmp/f.wav" synth 0.05 sine 440 2>/dev/null
                sox -n -r 44100 -c 2 -b 24 -t w64 "$tmp/g.wav" synth 0.05 sine 440 2>/dev/null || true
                sox -n -r 8000 -c 1 -e ima-adpcm "$tmp/h.wav" synth 0.1 sine 440 2>/dev/null || true
                {
                    printf 'RF64\xff\xff\xff\xffWAVEds64\x1c\x00\x00\x00'
                    printf '\x84\x00\x00\x00\x00\x00\x00\x00\x3c\x00\x00\x00\x00\x00\x00\x00'
                    printf '\x0a\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00'
                    printf 'fmt \x10\x00\x00\x00\x01\x00\x02\x00\x44\xac\x00\x00\x98\x09\x04\x00\x06\x00\x18\x00'
                    printf 'data\xff\xff\xff\xff'
                    head -c 60 /dev/zero
                } > "$tmp/i.wav"
                cp "$tmp"/*.wav "$dir"/
            elif command -v lame >/dev/null; then
                lame --quiet -b 32 --tt Title --ta Artist "$tmp/a.wav" "$dir/a.mp3"
                lame --quiet -V 6 --id3v1-only --tt Title "$tmp/b.wav" "$dir/b.mp3"
            fi
            rm -rf "$tmp" ;;
    esac
}

# Runs one target; its summary (or its finding) is printed when it ends.
run_target() {
    local target="$1" dict=()
    [ -f "fuzz/$target.dict" ] && dict=(-dict="fuzz/$target.dict")
    if ! "$out/fuzz/$target" -max_total_time="$seconds" -max_len=65536 -timeout=20 -rss_limit_mb=2048 \
        "${dict[@]}" -artifact_prefix="$out/findings/$target-" "$out/corpus/$target" 2>"$out/$target.log"; then
        {
            echo "== $target: ${seconds}s"
            echo "$target found a problem: see $out/$target.log and $out/findings/"
            tail -n 30 "$out/$target.log"
        } >&2
        return 1
    fi
    echo "== $target: ${seconds}s"
    tail -n 1 "$out/$target.log"
}

# A target fuzzes on one core: as many run at once as there are cores.
parallel=$(nproc)
running=0
status=0
for target in "${targets[@]}"; do
    seed_corpus "$target"
    if [ "$running" -ge "$parallel" ]; then
        wait -n || status=1
        running=$((running - 1))
    fi
    run_target "$target" &
    running=$((running + 1))
done
while [ "$running" -gt 0 ]; do
    wait -n || status=1
    running=$((running - 1))
done
exit $status
