#!/usr/bin/env bash
# Sound, heard through SDL's disk audio driver, which records what the game plays into a file: the menu
# ticks under the pointer and clicks on a press; in level 1 a shot fired straight up is heard as a
# launch when fire is pressed and as a pop (the shot always joins its colour's half of the field) soon
# after; M switches the sound off, in play and in the menu, and on again. ZORBIX_SOUND=0 opens no audio
# at all; an audio driver that does not exist gives one line on standard error and a normal game.
set -u
. "$(dirname "$0")/lib.sh"
e2e_init "$1"
e2e_start_xvfb
command -v /usr/bin/python3 >/dev/null || e2e_fail "missing tool: /usr/bin/python3"
/usr/bin/python3 -c 'import numpy' 2>/dev/null || e2e_fail "missing tool: python3-numpy"

here="$(cd "$(dirname "$0")" && pwd)"
sfx="$PWD/sfx"
recording="$E2E_TMP/audio.raw"
rate=""
# SDL 2's disk driver writes 16-bit stereo at the rate the device was opened with (on a desktop the game
# asks for 44100 Hz; the rate is found again from the recording), faster than real time: the recording is
# measured by its size when something happens, and looked at once the game has ended.
effects="launch pop1 pop2 pop3 pop4 pop5 pop6 menu_move menu_press"
# The effects are looked for alone: the music (test_music.sh hears it with them) stays off.
export ZORBIX_MUSIC=0

# The size of the recording now: where in it a sound started now will be.
mark()
{
    stat -c %s "$recording" 2>/dev/null || echo 0
}

# heard FROM TO: the effects found between two marks, one "NAME SECONDS" per line.
heard()
{
    /usr/bin/python3 "$here/find_sounds.py" "$recording" "$rate" "$sfx" $effects |
        awk -v from="$1" -v to="$2" -v rate="$rate" '$2 >= from / (4 * rate) && $2 < to / (4 * rate) { print $1, $2 }'
}

seconds()
{
    awk -v size="$1" -v rate="$rate" 'BEGIN { printf "%.3f", size / (4 * rate) }'
}

# start_level: the pointer walked to SINGLE PLAYER and CLASSIC ADVENTURE, fire pressed on each; level 1
# on the screen, E2E_TMP/level.png.
start_level()
{
    e2e_wait_line "MainMenu: returned from display_AddFill"
    e2e_pointer_to 112 120
    e2e_menu_key space
    e2e_pointer_to 62 120
    e2e_wait_menu_page
    cp "$E2E_TMP/page.png" "$E2E_TMP/menu_classic_adventure.png"
    e2e_menu_start_match space
    e2e_wait_changed "$E2E_TMP/menu_classic_adventure.png" "$E2E_TMP/level.png" 320x240+0+0 30000 "level 1"
}

# fire: a shot, fire held until it flies into the rows of level 1, and the rows settled after it.
bubble_rows=128x112+96+20
fire()
{
    e2e_wait_still "$E2E_TMP/before_shot.png" "$bubble_rows" "the rows before a shot"
    e2e_hold_until space "a shot in the rows" \
        e2e_shot_differs "$E2E_TMP/before_shot.png" "$E2E_TMP/shot.png" "$bubble_rows" 100
    e2e_wait_still "$E2E_TMP/after_shot.png" "$bubble_rows" "the rows after a shot"
}

# ---- what is played, and when -----------------------------------------------------------------------
# Level 1 fires by itself after 7 s: everything up to the end of the game is quick, and the looking
# comes afterwards.
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$recording" e2e_start_game "$PWD"
start_level
menu_end=$(mark)
fire
landed=$(mark)

# M in play: silence from then on, whatever is fired.
e2e_hold_until m "the sound off" e2e_printed "sound: off" 1
quiet_from=$(mark)
e2e_hold Left 0.3
fire
quiet_to=$(mark)

# Back to the menu; M there switches the sound on again, and the pointer ticks once more.
e2e_hold_until Escape "menu after START" e2e_printed "in MainMenu" 2
e2e_wait_menu_page
e2e_hold_until m "the sound on" e2e_printed "sound: on" 1
again=$(mark)
e2e_pointer_to 200 120
e2e_pointer_to 62 120
e2e_wait_menu_page
again_end=$(mark)
e2e_quit_from_menu "disk audio"
[ ! -s "$E2E_ERR" ] || e2e_fail "errors reported with sound on"

[ -s "$recording" ] || e2e_fail "nothing recorded: the audio device was not opened"
rate=$(/usr/bin/python3 "$here/find_sounds.py" "$recording" guess "$sfx" menu_move menu_press)
[ -n "$rate" ] || e2e_fail "the recording is silent"
echo "recorded at $rate Hz"
menu=$(heard 0 "$menu_end")
echo "menu:" $menu
grep -q '^menu_move ' <<<"$menu" || e2e_fail "no tick when the pointer reached a button"
grep -q '^menu_press ' <<<"$menu" || e2e_fail "no click when a button was pressed"

shot=$(heard "$menu_end" "$landed")
echo "shot fired at $(seconds "$menu_end") s of the recording, heard:" $shot
launch=$(awk '$1 == "launch" { print $2; exit }' <<<"$shot")
pop=$(awk '$1 ~ /^pop/ { print $2; exit }' <<<"$shot")
[ -n "$launch" ] || e2e_fail "no launch heard after fire was pressed"
[ -n "$pop" ] || e2e_fail "no pop heard after the shot"
awk -v l="$launch" -v p="$pop" 'BEGIN { exit !(p > l + 0.05 && p - l < 1.5) }' ||
    e2e_fail "the pop at $pop s does not follow the launch at $launch s"

quiet=$(heard "$quiet_from" "$quiet_to")
[ -z "$quiet" ] || e2e_fail "sound switched off, yet heard:" $quiet
echo "switched off in play: silence from $(seconds "$quiet_from") s to $(seconds "$quiet_to") s"
heard "$again" "$again_end" | grep -q '^menu_move ' || e2e_fail "M in the menu did not switch the sound on"
echo "switched on again in the menu at $(seconds "$again") s"

# ---- ZORBIX_SOUND=0: no audio device opened, nothing said, M does nothing ---------------------------
rm -f "$recording"
ZORBIX_SOUND=0 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$recording" e2e_start_game "$PWD"
e2e_wait_line "MainMenu: returned from display_AddFill"
xdotool keydown m # held while the menu is drawn and settles: seen by several of its passes
e2e_wait_menu_page
xdotool keyup m
e2e_quit_from_menu "ZORBIX_SOUND=0"
[ ! -e "$recording" ] || e2e_fail "ZORBIX_SOUND=0: the audio device was opened"
[ ! -s "$E2E_ERR" ] || e2e_fail "ZORBIX_SOUND=0: errors reported"
! grep -q '^sound:' "$E2E_OUT" || e2e_fail "ZORBIX_SOUND=0: M switched a sound that is not there"
echo "ZORBIX_SOUND=0: silent, nothing said"

# ---- no such audio driver: one line, then the game as ever -------------------------------------------
SDL_AUDIODRIVER=nonexistent e2e_start_game "$PWD"
start_level
fire
e2e_hold_until Escape "menu after START" e2e_printed "in MainMenu" 2
e2e_menu_key Escape
e2e_quit_from_menu "no audio device"
lines=$(wc -l <"$E2E_ERR")
[ "$lines" -eq 1 ] || e2e_fail "no audio device: $lines lines on standard error instead of one"
grep -aqF "le jeu reste muet" "$E2E_ERR" || e2e_fail "no audio device: the line does not say the game is silent"
echo "no audio device: $(cat "$E2E_ERR")"
e2e_lines_in_order "$E2E_OUT" "in MainMenu" "main: returned from MainMenu()" "in MainMenu" "See you soon :-)" \
    "MyAtExit: entered"
echo "PASS"
