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
e2e_wait_line "MainMenu: returned from display_AddFill" 60
sleep 0.5
e2e_find_window
e2e_pointer_to "${single_player[@]}"
e2e_press space
sleep 0.5
e2e_pointer_to "${classic_adventure[@]}"
e2e_press space
e2e_wait_line_count "main: returned from MainMenu()" 1 10
sleep 1.5
e2e_game_screenshot "$shots/before_pause.png"
e2e_press p
sleep 0.5
e2e_game_screenshot "$shots/paused.png"
shown=$(e2e_changed_pixels "$shots/before_pause.png" "$shots/paused.png" "$pause_text")
echo "PAUSE: $shown pixels changed where it stands"
[ "$shown" -ge 500 ] || e2e_fail "no PAUSE over the field ($shown pixels changed)"
sleep 10
e2e_game_screenshot "$shots/paused_10s.png"
still=$(e2e_changed_pixels "$shots/paused.png" "$shots/paused_10s.png" 320x240+0+0)
echo "ten seconds paused: $still pixels changed"
[ "$still" -le 20 ] || e2e_fail "the paused screen moved ($still pixels changed)"

e2e_press p
sleep 0.5
e2e_game_screenshot "$shots/resumed.png"
gone=$(e2e_changed_pixels "$shots/before_pause.png" "$shots/resumed.png" "$pause_text")
echo "after the pause: $gone pixels differ from before it where PAUSE stood"
[ "$gone" -le 100 ] || e2e_fail "PAUSE stayed on the field ($gone pixels differ)"
sleep 8
e2e_game_screenshot "$shots/fired.png"
landed=$(e2e_changed_pixels "$shots/resumed.png" "$shots/fired.png" "$field_top_rows")
echo "automatic fire after the pause: $landed pixels changed among the bubbles"
[ "$landed" -ge 100 ] || e2e_fail "no automatic fire after the pause ($landed pixels changed)"

# Back to the main page, then Enter, keypad Enter and fire to the host page.
e2e_hold Escape 0.3
e2e_wait_line_count "in MainMenu" 2 10
sleep 0.5
e2e_hold Escape 0.3
sleep 0.5
e2e_pointer_to "${multiplayer[@]}"
e2e_press Return
sleep 0.5
e2e_press KP_Enter
sleep 0.5
e2e_press space
sleep 1
e2e_game_screenshot "$shots/host.png"
convert gfx/background/plage_2j.jpg "$E2E_TMP/host_background.png"
written=$(e2e_changed_pixels "$E2E_TMP/host_background.png" "$shots/host.png" "$addresses")
echo "host page: $written pixels written under the waiting text"
if ip -4 -o addr show 2>/dev/null | awk '{print $4}' | grep -qv '^127\.'; then
    [ "$written" -ge 300 ] || e2e_fail "the host page shows no address ($written pixels written)"
else
    echo "this machine has no address but loopback: nothing to show"
fi
e2e_hold Escape 0.3
sleep 1
e2e_hold Escape 0.3
sleep 0.5
e2e_hold Escape 0.3
sleep 0.5
e2e_quit_from_menu "host page"
echo "PASS"
