#!/usr/bin/env bash
# Pause and the host page on a 1280x960 desktop under openbox. P pauses level 1: PAUSE stands over the
# field and the screen stays still for ten seconds, longer than the automatic fire's seven; P again goes
# on, and the loaded bubble fires by itself. Then Enter and keypad Enter lead through the menu to HOST
# SERVER, whose page shows this machine's address under its waiting text.
# Set E2E_SHOTS to a directory to keep the screenshots.
set -u
. "$(dirname "$0")/lib.sh"
e2e_init "$1"
e2e_start_xvfb 1280 960
shots="${E2E_SHOTS:-$E2E_TMP}"

# Game pixels (see lib.sh).
single_player=(112 120)
classic_adventure=(62 120)
multiplayer=(207 120) # and, in the same place, LAN/NET BATTLE and HOST SERVER
pause_text=80x32+120+148
field_top_rows=128x100+96+18
addresses=320x64+0+135

e2e_start_game "$PWD"
e2e_wait_line "MainMenu: returned from display_AddFill"
e2e_find_window
e2e_pointer_to "${single_player[@]}"
e2e_menu_key space
e2e_pointer_to "${classic_adventure[@]}"
e2e_wait_menu_page
cp "$E2E_TMP/page.png" "$shots/menu_classic_adventure.png"
e2e_menu_start_match space
e2e_wait_changed "$shots/menu_classic_adventure.png" "$shots/before_pause.png" 320x240+0+0 30000 "level 1 on the screen"
e2e_hold_until p "PAUSE over the field" \
    e2e_shot_differs "$shots/before_pause.png" "$shots/paused.png" "$pause_text" 500
echo "PAUSE: $E2E_CHANGED pixels changed where it stands"
e2e_wait_still "$shots/paused.png" 320x240+0+0 "the paused screen"
sleep 10 # the pause has to outlast the automatic fire's seven seconds
e2e_game_screenshot "$shots/paused_10s.png"
still=$(e2e_changed_pixels "$shots/paused.png" "$shots/paused_10s.png" 320x240+0+0)
echo "ten seconds paused: $still pixels changed"
[ "$still" -le 20 ] || e2e_fail "the paused screen moved ($still pixels changed)"

e2e_hold_until p "PAUSE gone from the field" \
    e2e_shot_matches "$shots/before_pause.png" "$shots/resumed.png" "$pause_text" 100
echo "after the pause: $E2E_CHANGED pixels differ from before it where PAUSE stood"
e2e_wait_changed "$shots/resumed.png" "$shots/fired.png" "$field_top_rows" 100 "the automatic fire after the pause"
echo "automatic fire after the pause: $E2E_CHANGED pixels changed among the bubbles"

# Back to the main page, then Enter, keypad Enter and fire to the host page.
e2e_hold_until Escape "menu after START" e2e_printed "in MainMenu" 2
e2e_menu_key Escape
e2e_pointer_to "${multiplayer[@]}"
e2e_menu_key Return
e2e_menu_key KP_Enter
e2e_menu_key space
convert gfx/background/plage_2j.jpg "$E2E_TMP/host_background.png"
e2e_wait_matches "$E2E_TMP/host_background.png" "$shots/host.png" "$E2E_MENU_BAND" 1500 "the host page"
if ip -4 -o addr show 2>/dev/null | awk '{print $4}' | grep -qv '^127\.'; then
    e2e_wait_changed "$E2E_TMP/host_background.png" "$shots/host.png" "$addresses" 300 "an address on the host page"
    echo "host page: $E2E_CHANGED pixels written under the waiting text"
else
    echo "this machine has no address but loopback: nothing to show"
fi
[ -f "$E2E_TMP/menu_background.png" ] || convert gfx/background/bg_full_menu.jpg "$E2E_TMP/menu_background.png"
e2e_hold_until Escape "the network page after the host page" \
    e2e_shot_matches "$E2E_TMP/menu_background.png" "$E2E_TMP/page.png" "$E2E_MENU_BAND" 300
e2e_menu_key Escape
e2e_menu_key Escape
e2e_quit_from_menu "host page"
echo "PASS"
