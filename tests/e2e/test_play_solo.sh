#!/usr/bin/env bash
# A solo game played by hand: the pointer is walked with the arrow keys onto SINGLE PLAYER and CLASSIC
# ADVENTURE and fired on with Space; level 1 shows its field and launcher, the launcher turns, a few
# shots change the field, START goes back to the menu and START on the main page ends the game with
# status 0. Set E2E_SHOTS to a directory to keep the screenshots.
set -u
. "$(dirname "$0")/lib.sh"
e2e_init "$1"
e2e_start_xvfb
shots="${E2E_SHOTS:-$E2E_TMP}"

# Screen areas (screen pixels are half the game's logical units). Level 1 is a short field of 8
# columns centred on the screen: x 96 to 223, its top row at y 20, the launcher under its middle.
single_player_button=75x75+75+82
bubble_rows=128x112+96+20   # rows 0 to 7, where five shots from the launcher stick or pop
launcher=64x40+128+176
whole_field=128x215+96+20

e2e_start_game "$PWD"
e2e_wait_line "MainMenu: returned from display_AddFill"
e2e_wait_menu_page
cp "$E2E_TMP/page.png" "$shots/menu.png"

# Main page: SINGLE PLAYER lights up under the pointer.
e2e_pointer_to 112 120
e2e_expect_lit "$shots/menu.png" "$shots/menu_single_player.png" "$single_player_button" "under the pointer"
e2e_menu_key space

# One-player page: CLASSIC ADVENTURE starts the game.
e2e_pointer_to 62 120
e2e_wait_menu_page
cp "$E2E_TMP/page.png" "$shots/menu_classic_adventure.png"
e2e_menu_start_match space
e2e_wait_changed "$shots/menu_classic_adventure.png" "$shots/level.png" 320x240+0+0 30000 "the level to replace the menu"
echo "level shown: $E2E_CHANGED pixels changed"
colours=$(e2e_colours "$shots/level.png" "$whole_field")
echo "field: $colours colours"
[ "$colours" -ge 64 ] || e2e_fail "the field shows only $colours colours"

# The launcher turns left.
e2e_hold_until Left "turn of the launcher" e2e_shot_differs "$shots/level.png" "$shots/level_turned.png" "$launcher" 20
echo "launcher turned: $E2E_CHANGED pixels changed"

# A few shots, turning between them; every shot needs its own press of fire, held until the shot flies
# into the rows; the rows settle before the next (the mascot below them moves at will).
shot=0
for turn in Left Right Right Left Left; do
    shot=$((shot + 1))
    e2e_wait_still "$E2E_TMP/before_shot.png" "$bubble_rows" "the rows before shot $shot"
    e2e_hold_until space "shot $shot in the rows" \
        e2e_shot_differs "$E2E_TMP/before_shot.png" "$E2E_TMP/shot.png" "$bubble_rows" 100
    e2e_hold "$turn" 0.25
done
e2e_wait_still "$shots/level_after_shots.png" "$bubble_rows" "the rows after the shots"
field_changed=$(e2e_changed_pixels "$shots/level_turned.png" "$shots/level_after_shots.png" "$bubble_rows")
echo "shots: $field_changed pixels changed"
[ "$field_changed" -ge 400 ] || e2e_fail "the shots did not change the field ($field_changed pixels changed)"

# START leaves the match; the menu reopens on the one-player page, as it was left.
e2e_hold_until Escape "menu after START" e2e_printed "in MainMenu" 2
e2e_wait_menu_page
cp "$E2E_TMP/page.png" "$shots/menu_again.png"
same=$(e2e_changed_pixels "$shots/menu_classic_adventure.png" "$shots/menu_again.png" 300x80+10+80)
echo "menu reopened: $same pixels differ"
[ "$same" -le 300 ] || e2e_fail "the menu did not reopen on its one-player page ($same pixels differ)"

# START twice: back to the main page, then quit.
e2e_menu_key Escape
e2e_quit_from_menu "leaving"
e2e_lines_in_order "$E2E_OUT" \
    "in MainMenu" \
    "main: returned from MainMenu()" \
    "in MainMenu" \
    "main: returned from MainMenu()" \
    "See you soon :-)" \
    "MyAtExit: entered"
echo "PASS"
