#!/usr/bin/env bash
# A network battle between two games on two X servers, driven with the keyboard only: one hosts
# (MULTIPLAYER, LAN/NET BATTLE, HOST SERVER), the other joins by typing 127.0.0.1 (with a correction)
# and CONNECT. Each one's shots land in the other's right-hand field; START on the joiner ends the
# match on both, with each side's text, and both menus come back; both games then quit with status 0.
# Uses TCP port 9714 on the loopback. Set E2E_SHOTS to a directory to keep the screenshots.
set -u
. "$(dirname "$0")/lib.sh"
e2e_init "$1"
shots="${E2E_SHOTS:-$E2E_TMP}"

# Screen areas (screen pixels are half the game's logical units): the right field's bubbles, and the
# line of the disconnection texts (logical y 200, 32 high).
left_bubbles=128x120+20+20
right_bubbles=128x120+172+20
text_line=320x16+0+100

# Two X servers, one game on each. The library keeps one game: the host's is kept here.
e2e_start_xvfb
join_display="$DISPLAY"
e2e_another_xvfb
host_display="$E2E_OTHER_DISPLAY"
host_out="$E2E_TMP/host_stdout.txt"
host_err="$E2E_TMP/host_stderr.txt"
join_out="$E2E_TMP/join_stdout.txt"
join_err="$E2E_TMP/join_stderr.txt"
host_game=""

cleanup_both()
{
    [ -z "$host_game" ] || e2e_stop_process "$host_game"
    e2e_cleanup
}
trap cleanup_both EXIT

# Runs the rest of a command line against one game: its display, its output files for the helpers.
on_host()
{
    DISPLAY="$host_display" E2E_OUT="$host_out" E2E_ERR="$host_err" E2E_GAME_PID="$host_game" "$@"
}
on_joiner()
{
    DISPLAY="$join_display" E2E_OUT="$join_out" E2E_ERR="$join_err" "$@"
}

echo "host on $host_display, joiner on $join_display"
(cd "$PWD" && DISPLAY="$host_display" exec "$E2E_GAME") >"$host_out" 2>"$host_err" &
host_game=$!
E2E_OUT="$join_out"
E2E_ERR="$join_err"
DISPLAY="$join_display" e2e_start_game "$PWD"
on_host e2e_wait_line "MainMenu: returned from display_AddFill"
on_joiner e2e_wait_line "MainMenu: returned from display_AddFill"

# The host: MULTIPLAYER, LAN/NET BATTLE and HOST SERVER are the same place on their three pages.
export DISPLAY="$host_display"
for page in multiplayer network host; do
    e2e_pointer_to 207 120
    on_host e2e_menu_key space
done
e2e_screenshot "$shots/host_waiting.png"

# The joiner: MULTIPLAYER, LAN/NET BATTLE, JOIN SERVER, then the address and CONNECT. Each key is held
# until the address shows it.
export DISPLAY="$join_display"
for page in multiplayer network; do
    e2e_pointer_to 207 120
    on_joiner e2e_menu_key space
done
e2e_pointer_to 112 120
on_joiner e2e_menu_key space
address=200x20+96+94
for key in 1 2 7 period 0 KP_Decimal 0 period 2 BackSpace KP_1; do
    e2e_game_screenshot "$E2E_TMP/address_before.png"
    e2e_hold_until "$key" "the address to take $key" \
        e2e_shot_differs "$E2E_TMP/address_before.png" "$E2E_TMP/address.png" "$address" 5
done
e2e_pointer_to 160 162
e2e_game_screenshot "$shots/join_address.png"
on_joiner e2e_hold_until space "the battle to start" e2e_printed "main: returned from MainMenu()" 1

# Both battles drawn, their opening rows settled.
on_host e2e_wait_line "main: returned from MainMenu()"
fields=280x120+20+20
DISPLAY="$host_display" e2e_wait_changed "$shots/host_waiting.png" "$shots/host_start.png" 320x240+0+0 30000 \
    "the host's battle"
DISPLAY="$host_display" e2e_wait_still "$shots/host_start.png" "$fields" "the host's fields"
DISPLAY="$join_display" e2e_wait_changed "$shots/join_address.png" "$shots/join_start.png" 320x240+0+0 30000 \
    "the joiner's battle"
DISPLAY="$join_display" e2e_wait_still "$shots/join_start.png" "$fields" "the joiner's fields"

# fire_until_landed BEFORE AFTER: on $DISPLAY, turns a little and fires until the player's own field
# differs from BEFORE's by three bubbles' worth of pixels, at most eight shots, each held until it
# flies into the field and settled before the next; AFTER is the last screenshot.
fire_until_landed()
{
    local turn changed=0
    cp "$1" "$2"
    for turn in Left Right Left Right Left Right Left Right; do
        e2e_hold "$turn" 0.4
        e2e_wait_still "$E2E_TMP/before_shot.png" "$left_bubbles" "the own field before a shot"
        e2e_hold_until space "a shot in the own field" \
            e2e_shot_differs "$E2E_TMP/before_shot.png" "$E2E_TMP/shot.png" "$left_bubbles" 100
        e2e_wait_still "$2" "$left_bubbles" "the own field after a shot"
        changed=$(e2e_changed_pixels "$1" "$2" "$left_bubbles")
        [ "$changed" -lt 600 ] || break
    done
    echo "own field: $changed pixels changed"
}

# The host fires (turning a little between shots); its shots land in the joiner's right field.
export DISPLAY="$host_display"
fire_until_landed "$shots/host_start.png" "$shots/host_own.png"
DISPLAY="$join_display" e2e_wait_changed "$shots/join_start.png" "$shots/join_mirror.png" "$right_bubbles" 300 \
    "the host's shots in the joiner's right field"
echo "joiner's right field: $E2E_CHANGED pixels changed by the host's shots"
DISPLAY="$host_display" e2e_game_screenshot "$shots/host_after_own.png"

# The joiner fires; its shots land in the host's right field.
export DISPLAY="$join_display"
fire_until_landed "$shots/join_mirror.png" "$shots/join_own.png"
DISPLAY="$host_display" e2e_wait_changed "$shots/host_after_own.png" "$shots/host_mirror.png" "$right_bubbles" 300 \
    "the joiner's shots in the host's right field"
echo "host's right field: $E2E_CHANGED pixels changed by the joiner's shots"

# START on the joiner: each shows its text, then both menus come back.
export DISPLAY="$join_display"
e2e_hold_until Escape "the joiner's text" \
    e2e_shot_differs "$shots/join_mirror.png" "$shots/join_left.png" "$text_line" 1000
echo "join_left: $E2E_CHANGED pixels of the text line changed"
DISPLAY="$host_display" e2e_wait_changed "$shots/host_mirror.png" "$shots/host_peer_gone.png" "$text_line" 1000 \
    "the host's text"
echo "host_peer_gone: $E2E_CHANGED pixels of the text line changed"
on_joiner e2e_wait_line_count "in MainMenu" 2
on_host e2e_wait_line_count "in MainMenu" 2

# Both games leave the network page, the two-player page and the main page.
for side in on_joiner on_host; do
    export DISPLAY="$join_display"
    [ "$side" = on_joiner ] || export DISPLAY="$host_display"
    $side e2e_menu_key Escape
    $side e2e_menu_key Escape
    $side e2e_quit_from_menu "$side"
done
host_game=""
if grep -q "Network error" "$host_out" "$join_out"; then
    e2e_fail "a network error was reported"
fi
echo "PASS"
