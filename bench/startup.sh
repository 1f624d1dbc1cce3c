#!/bin/sh
# Prints the instructions of the game's start-up, from main to the first menu frame (bench_startup under
# callgrind, dummy video and audio), whole and for each part. The dummy driver presents every screen
# update through SDL 2's software renderer, some 12.6 M instructions each, work that the handheld's screen
# update (a copy of 150 KB) does not do: the game's own start-up is the whole less that presenting.
# Run from the repository root:
#   bench/startup.sh [build directory, by default build]
set -eu
build=${1:-build}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
valgrind --tool=callgrind --callgrind-out-file="$out/startup.cg" "$build/bench_startup" >"$out/log" 2>&1 ||
    { cat "$out/log" >&2; exit 1; }
callgrind_annotate --inclusive=yes --threshold=100 "$out/startup.cg.1" >"$out/annotated" 2>/dev/null
# The inclusive count of the first function whose name matches, in millions of instructions.
part() {
    count=$(grep -m1 -E "$2" "$out/annotated" | awk '{gsub(",", "", $1); print $1}')
    printf '%-44s %7.1f M\n' "$1" "$(echo "${count:-0}" | awk '{print $1 / 1e6}')"
}
part "main to the first menu frame" ' main \[|:main \['
whole=$(grep -m1 -E ' main \[|:main \[' "$out/annotated" | awk '{gsub(",", "", $1); print $1}')
present=$(grep -m1 -E 'SDL_RenderPresent' "$out/annotated" | awk '{gsub(",", "", $1); print $1}')
printf '%-44s %7.1f M\n' "  less the dummy driver's presenting" "$(echo "${whole:-0} ${present:-0}" | awk '{print ($1 - $2) / 1e6}')"
part "  SDL and the screen (display_InitSDL)" 'display_InitSDL\(\)'
part "  sound (sound_Init)" 'sound_Init\(\)'
part "  pictures (LoadAllSurfaces)" 'LoadAllSurfaces\(\)'
part "    decoding and converting (LoadSurfaceIMG)" 'LoadSurfaceIMG\('
part "    runs for blending (blend_PreparePicture)" 'blend_PreparePicture\('
part "    the loading screen's updates" 'display_UpdateScreen\(\)'
part "      of which the dummy driver's presenting" 'SDL_RenderPresent'
part "  levels (level_CheckAllLevels)" 'level_CheckAllLevels\(\)'
part "  the first menu frame (menu_RunPass)" 'menu_RunPass\('
