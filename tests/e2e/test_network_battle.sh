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

# Two X servers, one game on each. The library keeps one game and one server: the host's are kept here.
e2e_start_xvfb
host_display="$DISPLAY"
host_xvfb="$E2E_XVFB_PID"
E2E_XVFB_PID=""
rm -f "$E2E_TMP/display"
e2e_start_xvfb
join_display="$DISPLAY"
host_out="$E2E_TMP/host_stdout.txt"
host_err="$E2E_TMP/host_stderr.txt"
join_out="$E2E_TMP/join_stdout.txt"
join_err="$E2E_TMP/join_stderr.txt"
host_game=""

cleanup_both()
{
    if [ -n "$host_game" ] && kill -0 "$host_game" 2>/dev/null; then
        kill "$host_game" 2>/dev/null
        sleep 0.5
        kill -9 "$host_game" 2>/dev/null
    fi
    kill "$host_xvfb" 2>/dev/null
    e2e_cleanup
}
trap cleanup_both EXIT

# Runs the rest of a command line against one game: its display, its output files for the helpers.
on_host()
{
    DISPLAY="$host_display" E2E_OUT="$host_out" E2E_ERR="$host_err" "$@"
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
on_host e2e_wait_line "MainMenu: returned from display_AddFill" 60
on_joiner e2e_wait_line "MainMenu: returned from display_AddFill" 60
sleep 0.5

# The host: MULTIPLAYER, LAN/NET BATTLE and HOST SERVER are the same place on their three pages.
export DISPLAY="$host_display"
for page in multiplayer network host; do
    e2e_pointer_to 207 120
    e2e_press space
    sleep 0.5
done
e2e_screenshot "$shots/host_waiting.png"

# The joiner: MULTIPLAYER, LAN/NET BATTLE, JOIN SERVER, then the address and CONNECT.
export DISPLAY="$join_display"
for page in multiplayer network; do
    e2e_pointer_to 207 120
    e2e_press space
    sleep 0.5
done
e2e_pointer_to 112 120
e2e_press space
sleep 0.5
for key in 1 2 7 period 0 KP_Decimal 0 period 2 BackSpace KP_1; do
    e2e_press "$key"
    sleep 0.1
done
e2e_pointer_to 160 162
sleep 0.3
e2e_screenshot "$shots/join_address.png"
e2e_press space

on_host e2e_wait_line "main: returned from MainMenu()" 10
on_joiner e2e_wait_line "main: returned from MainMenu()" 10
sleep 1.5
DISPLAY="$host_display" e2e_screenshot "$shots/host_start.png"
DISPLAY="$join_display" e2e_screenshot "$shots/join_start.png"

# fire_until_landed BEFORE AFTER: on $DISPLAY, turns a little and fires until the player's own field
# differs from BEFORE's by three bubbles' worth of pixels (a loaded machine may miss a short press),
# at most eight shots; AFTER is the last screenshot.
fire_until_landed()
{
    local shot changed=0
    for shot in Left Right Left Right Left Right Left Right; do
        e2e_hold "$shot" 0.4
        e2e_press space
        sleep 1.5
        e2e_screenshot "$2"
        changed=$(e2e_changed_pixels "$1" "$2" "$left_bubbles")
        [ "$changed" -lt 600 ] || break
    done
    echo "own field: $changed pixels changed"
}

# The host fires (turning a little between shots); its shots land in the joiner's right field.
export DISPLAY="$host_display"
fire_until_landed "$shots/host_start.png" "$shots/host_own.png"
# wait_for_mirror DISPLAY BEFORE AFTER: screenshots AFTER until its right field differs from BEFORE's
# (a loaded machine may take a while to show them all), for at most 10 s.
wait_for_mirror()
{
    local changed=0 wait
    for wait in $(seq 1 10); do
        sleep 1
        DISPLAY="$1" e2e_screenshot "$3"
        changed=$(e2e_changed_pixels "$2" "$3" "$right_bubbles")
        [ "$changed" -lt 300 ] || break
    done
    echo "$changed"
}
changed=$(wait_for_mirror "$join_display" "$shots/join_start.png" "$shots/join_mirror.png")
DISPLAY="$host_display" e2e_screenshot "$shots/host_after_own.png"
echo "joiner's right field: $changed pixels changed by the host's shots"
[ "$changed" -ge 300 ] || e2e_fail "the host's shots did not reach the joiner's right field ($changed pixels)"

# The joiner fires; its shots land in the host's right field.
export DISPLAY="$join_display"
fire_until_landed "$shots/join_mirror.png" "$shots/join_own.png"
changed=$(wait_for_mirror "$host_display" "$shots/host_after_own.png" "$shots/host_mirror.png")
echo "host's right field: $changed pixels changed by the joiner's shots"
[ "$changed" -ge 300 ] || e2e_fail "the joiner's shots did not reach the host's right field ($changed pixels)"

# START on the joiner: each shows its text, then both menus come back.
DISPLAY="$join_display" e2e_hold Escape 0.3
sleep 1
DISPLAY="$join_display" e2e_screenshot "$shots/join_left.png"
DISPLAY="$host_display" e2e_screenshot "$shots/host_peer_gone.png"
for pair in join_mirror:join_left host_mirror:host_peer_gone; do
    changed=$(e2e_changed_pixels "$shots/${pair%%:*}.png" "$shots/${pair##*:}.png" "$text_line")
    echo "${pair##*:}: $changed pixels of the text line changed"
    [ "$changed" -ge 1000 ] || e2e_fail "no disconnection text on ${pair##*:} ($changed pixels)"
done
on_joiner e2e_wait_line_count "in MainMenu" 2 15
on_host e2e_wait_line_count "in MainMenu" 2 15

# Both games leave the network page, the two-player page and the main page.
for display in "$join_display" "$host_display"; do
    export DISPLAY="$display"
    for page in network multiplayer main; do
        sleep 0.5
        e2e_hold Escape 0.3
    done
done
e2e_wait_exit 20
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "the joiner's exit status is $E2E_STATUS"
for tries in $(seq 1 200); do
    kill -0 "$host_game" 2>/dev/null || break
    sleep 0.1
done
wait "$host_game"
host_status=$?
host_game=""
[ "$host_status" -eq 0 ] || e2e_fail "the host's exit status is $host_status"
if grep -q "Network error" "$host_out" "$join_out"; then
    e2e_fail "a network error was reported"
fi
echo "PASS"
