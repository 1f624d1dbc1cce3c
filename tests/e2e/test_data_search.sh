#!/usr/bin/env bash
# Where the game finds gfx/ and levels/: started from / or from the build directory it uses the source
# tree it was built from; installed with cmake --install into a scratch prefix it uses that prefix's
# share/zorbix, also after the prefix is moved; with no data anywhere it exits 1 naming every directory
# it tried. Its sounds come from the same place: every run loads them without a word on standard error.
# Run from the source tree, with the zorbix binary of the build directory.
set -u
. "$(dirname "$0")/lib.sh"
e2e_init "$1"
source_dir="$(realpath "$PWD")"
build_dir="$(dirname "$E2E_GAME")"
[ -d "$source_dir/gfx" ] && [ -d "$source_dir/levels" ] || e2e_fail "run from the source tree"

# reaches_menu CASE DIRECTORY DATA: started from DIRECTORY, the game reads DATA and reaches its menu,
# with its sounds loaded, and START there ends it with status 0.
reaches_menu()
{
    rm -f "$E2E_OUT" # not to read the previous run's lines before this one truncates the file
    e2e_start_game "$2"
    e2e_wait_line "MainMenu: returned from display_AddFill"
    grep -qxF "main: game data in $3" "$E2E_OUT" || e2e_fail "$1: $(grep -F 'game data' "$E2E_OUT")"
    e2e_quit_from_menu "$1"
    [ ! -s "$E2E_ERR" ] || e2e_fail "$1: $(cat "$E2E_ERR")"
}

e2e_start_xvfb
reaches_menu "from /" / "$source_dir"
reaches_menu "from the build directory" "$build_dir" "$source_dir"

mkdir "$E2E_TMP/elsewhere"
cmake --install "$build_dir" --prefix "$E2E_TMP/prefix" >"$E2E_TMP/install.log" ||
    e2e_fail "cmake --install failed: $(cat "$E2E_TMP/install.log")"
for file in bin/zorbix share/zorbix/gfx/fonts/16/bleu.png share/zorbix/levels/level1.txt \
    share/zorbix/sfx/pop1.wav share/zorbix/music/menu.xm share/applications/zorbix.desktop share/icons/hicolor/256x256/apps/zorbix.png; do
    [ -e "$E2E_TMP/prefix/$file" ] || e2e_fail "cmake --install left out $file"
done
E2E_GAME="$E2E_TMP/prefix/bin/zorbix"
reaches_menu "installed" "$E2E_TMP/elsewhere" "$E2E_TMP/prefix/share/zorbix"
mv "$E2E_TMP/prefix" "$E2E_TMP/moved"
E2E_GAME="$E2E_TMP/moved/bin/zorbix"
reaches_menu "installed, prefix moved" "$E2E_TMP/elsewhere" "$E2E_TMP/moved/share/zorbix"

# No data anywhere: an installed binary without its share/zorbix, started from an empty directory.
rm -r "$E2E_TMP/moved/share/zorbix"
e2e_start_game "$E2E_TMP/elsewhere"
e2e_wait_exit
[ "$E2E_STATUS" -eq 1 ] || e2e_fail "no data: exit status $E2E_STATUS, expected 1"
for tried in "$E2E_TMP/elsewhere" "$E2E_TMP/moved/bin" "$E2E_TMP/moved/bin/../share/zorbix"; do
    grep -aqxF "  $tried" "$E2E_ERR" || e2e_fail "no data: $tried is not among the directories named"
done
grep -aqF "gfx/ et levels/" "$E2E_ERR" || e2e_fail "no data: the message does not say what is missing"
if grep -aqF "$source_dir" "$E2E_ERR"; then
    e2e_fail "no data: an installed copy looked in the source tree"
fi
echo "PASS"
