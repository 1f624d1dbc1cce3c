#!/usr/bin/env bash
# The level chooser after a level left part-way, on a 1280x960 desktop under openbox: with level 13
# reached, CLASSIC ADVENTURE opens the chooser at level 13, fire plays it, START leaves it, and the
# chooser comes back as it was (level 13, its name, the keys) and fire plays level 13 again.
# Set E2E_SHOTS to a directory to keep the screenshots.
set -u
. "$(dirname "$0")/lib.sh"
e2e_init "$1"
e2e_start_xvfb 1280 960
shots="${E2E_SHOTS:-$E2E_TMP}"
repo="$PWD"

# Game pixels (see lib.sh): the buttons of the main and one-player pages; the chooser's level number,
# name and keys; the caption naming the level played.
single_player=(112 120)
classic_adventure=(62 120)
chooser_lines=320x64+0+128
caption=104x18+216+0

progress="$XDG_DATA_HOME/zorbix/progress"
mkdir -p "$(dirname "$progress")"
printf 'ZORBIX PROGRESS 1\nLEVEL 13\n' >"$progress"

e2e_start_game "$repo"
e2e_wait_line "MainMenu: returned from display_AddFill"
e2e_find_window
e2e_pointer_to "${single_player[@]}"
e2e_menu_key space
e2e_pointer_to "${classic_adventure[@]}"
e2e_menu_key space
e2e_wait_still "$shots/chooser.png" "$chooser_lines" "the chooser"

e2e_hold_until Return "level 13 from the chooser" e2e_printed "main: returned from MainMenu()" 1
e2e_wait_still "$shots/level13.png" "$caption" "level 13's caption"

e2e_hold_until Escape "the menu after START" e2e_printed "in MainMenu" 2
e2e_wait_matches "$shots/chooser.png" "$shots/chooser_again.png" "$chooser_lines" 30 \
    "the chooser at level 13 again, with its name"
echo "the chooser again: $E2E_CHANGED pixels differ from the first"

e2e_hold_until Return "level 13 again" e2e_printed "main: returned from MainMenu()" 2
e2e_wait_matches "$shots/level13.png" "$shots/level13_again.png" "$caption" 30 "level 13 again"
e2e_hold_until Escape "the menu after START" e2e_printed "in MainMenu" 3
e2e_wait_matches "$shots/chooser.png" "$shots/chooser_third.png" "$chooser_lines" 30 "the chooser a third time"
e2e_hold_until Escape "the one-player page" \
    e2e_shot_differs "$shots/chooser.png" "$E2E_TMP/single.png" "$chooser_lines" 200
e2e_quit_from_menu "after level 13"
grep -qx "LEVEL 13" "$progress" || e2e_fail "progress changed: $(cat "$progress")"
echo "PASS"
