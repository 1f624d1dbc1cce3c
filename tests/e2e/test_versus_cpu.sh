#!/usr/bin/env bash
# A duel against the easy CPU: SINGLE PLAYER, PLAYER VS CPU and EASY are chosen with the arrow keys and
# Space; both fields are shown, the CPU's shots change the right-hand field while the player waits,
# START goes back to the menu and START, page by page, ends the game with status 0. Set E2E_SHOTS to a
# directory to keep the screenshots.
set -u
. "$(dirname "$0")/lib.sh"
e2e_init "$1"
e2e_start_xvfb
shots="${E2E_SHOTS:-$E2E_TMP}"

# Screen areas (screen pixels are half the game's logical units): the duel's fields span x 20 to 147
# and 172 to 299 from y 20 down.
left_field=128x215+20+20
right_field=128x215+172+20
right_bubbles=128x120+172+20

e2e_start_game "$PWD"
e2e_wait_line "MainMenu: returned from display_AddFill"

e2e_pointer_to 112 120  # SINGLE PLAYER
e2e_menu_key space
e2e_pointer_to 160 120  # PLAYER VS CPU
e2e_menu_key space
e2e_pointer_to 62 120   # EASY
e2e_wait_menu_page
cp "$E2E_TMP/page.png" "$shots/menu_easy.png"
e2e_menu_start_match space
e2e_wait_changed "$shots/menu_easy.png" "$shots/duel.png" 320x240+0+0 30000 "the duel to replace the menu"
for field in "$left_field" "$right_field"; do
    colours=$(e2e_colours "$shots/duel.png" "$field")
    echo "field $field: $colours colours"
    [ "$colours" -ge 64 ] || e2e_fail "the field at $field shows only $colours colours"
done

# The easy CPU thinks for 1.5 to 3.5 s, then sweeps its launcher angle by angle before it fires, so a
# shot takes it several seconds: two or more of its shots land in its field.
start=$SECONDS
e2e_wait_changed "$shots/duel.png" "$shots/duel_later.png" "$right_bubbles" 400 "the CPU's shots in its field"
echo "changed: $E2E_CHANGED pixels after $((SECONDS - start)) s"

# START leaves the match and the menu reopens on the CPU strength page; three more go back to the
# one-player page, to the main page and out.
e2e_hold_until Escape "menu after START" e2e_printed "in MainMenu" 2
e2e_menu_key Escape
e2e_menu_key Escape
e2e_quit_from_menu "leaving"
e2e_lines_in_order "$E2E_OUT" \
    "main: returned from MainMenu()" \
    "in MainMenu" \
    "See you soon :-)" \
    "MyAtExit: entered"
echo "PASS"
