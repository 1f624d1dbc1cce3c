#!/usr/bin/env bash
# The game in surroundings that do not deserve trust: standard input and output closed, a reader that
# goes away after the first line, no display at all, a display that goes away under it. Each case ends,
# or runs on, within seconds as it should.
set -u
. "$(dirname "$0")/lib.sh"
e2e_init "$1"

# No display and no driver asked for: SDL would fall back to drawing into memory for ever.
(unset DISPLAY SDL_VIDEODRIVER WAYLAND_DISPLAY; exec "$E2E_GAME") >"$E2E_OUT" 2>"$E2E_ERR" &
E2E_GAME_PID=$!
e2e_wait_exit
[ "$E2E_STATUS" -eq 1 ] || e2e_fail "no display: exit status $E2E_STATUS, expected 1"
grep -aqF "besoin d'un affichage" "$E2E_ERR" || e2e_fail "no display: no message saying a display is needed"
grep -aqF '"offscreen"' "$E2E_ERR" || e2e_fail "no display: the message does not name the driver"

e2e_start_xvfb

# menu_on_screen CASE: the menu's picture is on the X screen (for a game whose output nobody reads); a
# game that ended fails the test at once.
menu_on_screen()
{
    kill -0 "$E2E_GAME_PID" 2>/dev/null || e2e_fail "$1: the game ended before its menu"
    import -window root "$E2E_TMP/screen.png" 2>/dev/null && [ "$(e2e_colours "$E2E_TMP/screen.png")" -ge 64 ]
}

wait_menu_on_screen()
{
    e2e_wait_until "$1: the menu on the screen" "$E2E_PATIENCE" menu_on_screen "$1"
}

# Standard input and output closed: the descriptors are given /dev/null, not the X connection, and the
# game still hears SIGTERM.
(exec "$E2E_GAME" <&- >&- 2>"$E2E_ERR") &
E2E_GAME_PID=$!
wait_menu_on_screen "stdout closed"
for fd in 0 1; do
    [ "$(readlink "/proc/$E2E_GAME_PID/fd/$fd")" = /dev/null ] ||
        e2e_fail "stdout closed: descriptor $fd is $(readlink "/proc/$E2E_GAME_PID/fd/$fd")"
done
kill -TERM "$E2E_GAME_PID"
e2e_wait_exit
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "stdout closed: exit status $E2E_STATUS after SIGTERM"
[ ! -s "$E2E_ERR" ] || e2e_fail "stdout closed: errors reported"

# A reader that takes one line and goes: the game writes into a broken pipe and plays on.
mkfifo "$E2E_TMP/pipe"
head -n 1 <"$E2E_TMP/pipe" >"$E2E_TMP/first_line.txt" &
reader=$!
(exec "$E2E_GAME" >"$E2E_TMP/pipe" 2>"$E2E_ERR") &
E2E_GAME_PID=$!
wait "$reader"
wait_menu_on_screen "broken pipe"
e2e_quit_from_menu "broken pipe"
[ -s "$E2E_TMP/first_line.txt" ] || e2e_fail "broken pipe: the reader got no line"

# The X server goes away under the menu: the game ends at once with status 1, through its own exit
# trace, without SDL's exit handler, which would wait for the dead display or abort in its teardown.
(exec "$E2E_GAME" >"$E2E_OUT" 2>"$E2E_ERR") &
E2E_GAME_PID=$!
wait_menu_on_screen "display gone"
kill "$E2E_XVFB_PID"
wait "$E2E_XVFB_PID" 2>/dev/null
E2E_XVFB_PID=""
e2e_wait_exit
[ "$E2E_STATUS" -eq 1 ] || e2e_fail "display gone: exit status $E2E_STATUS, expected 1"
[ "$(tail -n 1 "$E2E_OUT")" = "MyAtExit: entered" ] || e2e_fail "display gone: the exit handler did not run"
grep -aqF "la connexion au serveur X est perdue" "$E2E_ERR" || e2e_fail "display gone: no message saying so"
echo "PASS"
