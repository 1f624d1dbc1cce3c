#!/usr/bin/env bash
# The level editor with a game controller alone, on a 1280x960 desktop under openbox: one of SDL 2's
# virtual controllers (tests/e2e/virtualpad.cpp, preloaded into the game) moves the menu pointer to
# SINGLE PLAYER and MY LEVELS with its d-pad; NEW, the right shoulder picks orange, the name typed with
# the d-pad, FILL fills the first row, TEST plays it (A clears it) and comes back, SAVE measures and
# saves it, START goes back to MY LEVELS, which lists it; PLAY plays it, A clears it, and its three
# stars are listed. No key of the keyboard and no mouse is used.
# Set E2E_SHOTS to a directory to keep the screenshots.
set -u
. "$(dirname "$0")/lib.sh"
e2e_init "$1"
[ -f "${E2E_VIRTUALPAD:-}" ] || e2e_fail "no virtual controller library (E2E_VIRTUALPAD)"
e2e_start_xvfb 1280 960
shots="${E2E_SHOTS:-$E2E_TMP}"
repo="$PWD"

single_player=(112 120)
my_levels=(270 250) # beyond the bottom edge: the pointer stops at the edge, in the word's corner

game="$E2E_TMP/game"
mkdir -p "$game"
ln -s "$repo/gfx" "$game/gfx"
ln -s "$repo/levels" "$game/levels"
folder="$XDG_DATA_HOME/zorbix/levels"

# The game, started with the controller preloaded (a sanitized game's runtime must come first).
pipe="$E2E_TMP/pad"
mkfifo "$pipe"
preload="$E2E_VIRTUALPAD"
asan="$(ldd "$E2E_GAME" | awk '/libasan/ {print $3}')"
[ -z "$asan" ] || preload="$asan $preload"
cat >"$E2E_TMP/zorbix-with-pad" <<EOF
#!/bin/sh
VIRTUALPAD_FIFO="$pipe" LD_PRELOAD="$preload" exec "$E2E_GAME" "\$@"
EOF
chmod +x "$E2E_TMP/zorbix-with-pad"
E2E_GAME="$E2E_TMP/zorbix-with-pad"

# SDL 2's controller buttons.
A=0
START=6
SHOULDER_R=10
declare -A DPAD=([Up]=11 [Down]=12 [Left]=13 [Right]=14)

pad_set() # BUTTON 0|1: the controller's button let go or held, once SDL 2 has it
{
    local answers
    answers=$(grep -c "^virtualpad: $1 $2$" "$E2E_ERR")
    echo "$1 $2" >&7
    e2e_wait_until "the virtual controller to set $1 $2" "$E2E_PATIENCE" pad_answered "$1 $2" $((answers + 1))
}

pad_answered() # or the game has ended, and no answer comes
{
    [ "$(grep -c "^virtualpad: $1$" "$E2E_ERR")" -ge "$2" ] || e2e_game_ended
}

# pad_hold_until BUTTON WHAT COMMAND…: holds BUTTON until COMMAND succeeds. A press the game missed
# (let go and held again between two of its frames) is let go and made again each second.
pad_hold_until()
{
    local button="$1" what="$2"
    shift 2
    local deadline=$((SECONDS + E2E_PATIENCE)) again
    until "$@"; do
        pad_set "$button" 1
        again=$((SECONDS + 1))
        until "$@" || [ "$SECONDS" -gt "$again" ]; do
            sleep 0.05
        done
        pad_set "$button" 0
        [ "$SECONDS" -lt "$deadline" ] || e2e_fail "held controller button $button, and still no $what"
    done
}

# The pointer's moves of lib.sh, made with the d-pad.
e2e_hold_exactly()
{
    pad_set "${DPAD[$1]}" 1
    sleep "$2"
    pad_set "${DPAD[$1]}" 0
}

# press BUTTON LINE [any]: holds BUTTON until the game prints LINE once more than before (with "any": a
# line starting with LINE).
press()
{
    e2e_press_until_printed pad_hold_until "$@"
}

# step_to PREFIX TARGET ORDER…: the d-pad's left and right until the last line starting with PREFIX
# says TARGET; an overshoot (a held button repeats) is stepped back.
step_to()
{
    local prefix="$1" target="$2" attempt
    shift 2
    local order=" $* "
    for attempt in $(seq 1 30); do
        local now
        now="$(e2e_last_line "$prefix")"
        [ "$now" != "$target" ] || return 0
        local before="${order%% $target *}" at="${order%% $now *}"
        if [ "${#at}" -lt "${#before}" ]; then
            press "${DPAD[Right]}" "$prefix" any
        else
            press "${DPAD[Left]}" "$prefix" any
        fi
    done
    e2e_fail "$prefix stayed at $(e2e_last_line "$prefix") on its way to $target"
}

# play_and_clear MATCHES: a match is starting; A (held) clears its one level and the menu comes back.
play_and_clear()
{
    local menus
    menus=$(e2e_line_count "in MainMenu")
    e2e_wait_line_count "main: returned from MainMenu()" "$1"
    pad_hold_until $A "the level cleared and the menu back" e2e_printed "in MainMenu" $((menus + 1))
}

tools=(NAME FIELD FILL CLEAR TEST SAVE)

e2e_start_game "$game"
exec 7<>"$pipe" # read and write: the opening never waits for the game
e2e_wait_line "MainMenu: returned from display_AddFill"
grep -qx "virtualpad: attached" "$E2E_ERR" || e2e_fail "no virtual controller: $(cat "$E2E_ERR")"
e2e_find_window
e2e_pointer_to "${single_player[@]}"
e2e_wait_menu_page
cp "$E2E_TMP/page.png" "$E2E_TMP/page_before.png"
pad_hold_until $A "the one-player page" \
    e2e_shot_differs "$E2E_TMP/page_before.png" "$E2E_TMP/page_after.png" "$E2E_MENU_BUTTONS" 1000
e2e_pointer_to "${my_levels[@]}"
press $A "mylevels: 0 files in $folder"

# NEW; orange with the right shoulder; the name with the d-pad (right adds an A, down turns it to B).
press $A "editor: open a new level"
press $SHOULDER_R "editor: pick 1"
press "${DPAD[Up]}" "editor: tool NAME"
press $A "editor: typing the name"
press "${DPAD[Right]}" "editor: name A"
press "${DPAD[Right]}" "editor: name AA"
press "${DPAD[Down]}" "editor: name AB"
press $START "editor: name done"
step_to "editor: tool " FILL "${tools[@]}"
press $A "editor: fill row 0 with 1"
e2e_game_screenshot "$shots/controller_editor.png"

# TEST, cleared by one shot, and back in the editor.
step_to "editor: tool " TEST "${tools[@]}"
pad_hold_until $A "the test match" e2e_printed "main: returned from MainMenu()" 1
play_and_clear 1
e2e_wait_line "editor: shown"

# SAVE: measured, then saved on the second press; START back to MY LEVELS, which lists it.
step_to "editor: tool " SAVE "${tools[@]}"
press $A "editor: measured: par 1, lost 0 of 24, one shot clears it: yes"
press $A "editor: saved $folder/ab.txt, par 1"
press $START "mylevels: 1 files in $folder"

# PLAY, cleared by one shot: three stars against its par of 1, on its line.
step_to "mylevels: action " PLAY NEW EDIT PLAY DELETE BACK
pad_hold_until $A "the level played" e2e_printed "mylevels: play ab.txt" 1
play_and_clear 2
e2e_wait_line_count "mylevels: 1 files in $folder" 2
grep -q "^mylevels: ab.txt: 3 stars, best .* in 1 shots$" "$E2E_OUT" ||
    e2e_fail "no stars listed for ab.txt: $(grep '^mylevels' "$E2E_OUT")"
e2e_game_screenshot "$shots/controller_my_levels.png"

# START, page by page, ends the game.
pad_hold_until $START "the game to end" e2e_game_ended
e2e_wait_exit
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_STATUS"
echo "PASS"
