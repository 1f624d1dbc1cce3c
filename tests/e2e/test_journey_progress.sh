#!/usr/bin/env bash
# A player's journey on a 1280x960 desktop under openbox, with levels of our own that one shot clears
# (and a last one that one shot loses): level 1 is cleared, its score, shots and stars shown at its end,
# and level 2 reached, which the progress file keeps; started again, CLASSIC ADVENTURE offers the level
# chooser, which shows level 1's stars and best, Enter plays level 2, and the lost level after it shows
# GAME OVER, then the entry of three letters for the high-score table, typed with the pad, and the table
# before the one-player page comes back. H shows the help page and Escape leaves it; M shows SOUND OFF,
# and the next start, kept silent, says so. Where nothing can be kept the game says so once and plays
# on.
# Set E2E_SHOTS to a directory to keep the screenshots.
set -u
. "$(dirname "$0")/lib.sh"
e2e_init "$1"
e2e_start_xvfb 1280 960
shots="${E2E_SHOTS:-$E2E_TMP}"
repo="$PWD"

# Game pixels (see lib.sh): the buttons of the main and one-player pages; the three letters of a new
# high score.
single_player=(112 120)
classic_adventure=(62 120)
letters=96x64+112+105

game="$E2E_TMP/game"
mkdir -p "$game/levels"
for data in gfx sfx music; do
    ln -s "$repo/$data" "$game/$data"
done
printf 'S\n--0000--\nF' >"$game/levels/level1.txt"
printf 'S\n--2222--\nF' >"$game/levels/level2.txt"
printf 'S\n08888888\n 8888888\n88888888\n 8888888\n88888888\n 8888888\n88888888\n 8888888\n88888888\n 8888888\n88888888\n 8888888\nF' \
    >"$game/levels/level3.txt"
progress="$XDG_DATA_HOME/zorbix/progress"

# progress_says LEVEL: the progress file says LEVEL.
progress_says()
{
    grep -qx "LEVEL $1" "$progress" 2>/dev/null
}

# best_kept LEVEL: the progress file holds LEVEL's best.
best_kept()
{
    grep -q "^BEST $1 " "$progress" 2>/dev/null
}

# shows TEXT:COLOUR:X:Y… (game pixels, the small font): the last screenshot, $E2E_TMP/shown.png, shows
# each text drawn over the picture $before.
shows()
{
    /usr/bin/python3 "$repo/tests/e2e/render_text.py" check "$E2E_TMP/shown.png" "$before" "$@" >"$E2E_TMP/shown.txt"
}

# wait_shown WHAT TEXT:COLOUR:X:Y…: screenshots until the screen shows the texts (centred when X is c).
wait_shown()
{
    local what="$1" texts=() item text
    shift
    for item in "$@"; do
        text=${item%%:*}
        texts+=("${item/:c:/:$(((320 - 8 * ${#text}) / 2)):}")
    done
    e2e_wait_until "$what on screen: $(cat "$E2E_TMP/shown.txt" 2>/dev/null)" "$E2E_PATIENCE" \
        shot_shows "${texts[@]}"
    cat "$E2E_TMP/shown.txt"
}

shot_shows()
{
    e2e_game_screenshot "$E2E_TMP/shown.png" && shows "$@"
}

# The small font's colours, as render_text.py numbers them.
orange=5 jaune=3 rose=6

# expect_no_match SECONDS: no match starts meanwhile (the menu stays).
expect_no_match()
{
    local count
    count=$(e2e_line_count "main: returned from MainMenu()")
    sleep "$1"
    [ "$(e2e_line_count "main: returned from MainMenu()")" -eq "$count" ] || e2e_fail "a match started"
}

# classic_adventure: from the main page to CLASSIC ADVENTURE, the pointer on it.
classic_adventure()
{
    e2e_wait_line "MainMenu: returned from display_AddFill"
    e2e_find_window
    e2e_pointer_to "${single_player[@]}"
    e2e_menu_key space
    e2e_pointer_to "${classic_adventure[@]}"
}

# start_level_one: CLASSIC ADVENTURE starts level 1 at once; E2E_TMP/level1.png shows it.
start_level_one()
{
    classic_adventure
    e2e_wait_menu_page
    cp "$E2E_TMP/page.png" "$E2E_TMP/menu_classic_adventure.png"
    e2e_menu_start_match space
    e2e_wait_changed "$E2E_TMP/menu_classic_adventure.png" "$E2E_TMP/level1.png" 320x240+0+0 30000 "level 1"
}

# leave_and_quit: START leaves the match, goes back to the main page and ends the game.
leave_and_quit()
{
    e2e_hold_until Escape "menu after START" e2e_printed "in MainMenu" 2
    e2e_menu_key Escape
    e2e_quit_from_menu "$1"
}

# entry_key KEY WHAT: KEY, held until the three letters show WHAT.
entry_key()
{
    e2e_game_screenshot "$E2E_TMP/letters.png"
    e2e_hold_until "$1" "$2" e2e_shot_differs "$E2E_TMP/letters.png" "$E2E_TMP/letters_after.png" "$letters" 20
}

# First run: nothing kept, CLASSIC ADVENTURE starts level 1 at once; one shot clears it, in par (one
# shot for every four bubbles): its score, the shot against par, three stars and a new best.
e2e_start_game "$game"
start_level_one
e2e_hold_until space "level 1's best in the progress file" best_kept 1
read -r _ _ score stars shot_count <<<"$(grep '^BEST 1 ' "$progress")"
echo "level 1 cleared: score $score, $stars stars, $shot_count shot(s)"
[ "$stars $shot_count" = "3 1" ] || e2e_fail "level 1 cleared in one shot: $stars stars, $shot_count shots kept"
before="$E2E_TMP/level1.png"
wait_shown "level 1's results" "SCORE $score:$jaune:c:145" "SHOTS 1 PAR 1:$orange:c:163" \
    "3 STARS!:$jaune:c:181" "NEW BEST!:$rose:c:199"
cp "$E2E_TMP/shown.png" "$shots/level1_results.png"
e2e_wait_until "level 2 in the progress file" "$E2E_PATIENCE" progress_says 2
e2e_wait_still "$shots/level2.png" 128x40+96+20 "level 2's top rows"
echo "progress kept: $(tr '\n' ' ' <"$progress")"
e2e_hold_until Escape "menu after START" e2e_printed "in MainMenu" 2
e2e_menu_key Escape
e2e_wait_menu_page
cp "$E2E_TMP/page.png" "$E2E_TMP/main_page.png"

# H: the help page, the controls in the game's font; Escape: the main page again.
before="$E2E_TMP/menu_background.png"
e2e_hold_until h "the help page" shot_shows "MENU: ARROWS OR MOUSE MOVE:$orange:56:42" \
    "P: PAUSE    ESCAPE: LEAVE THE MATCH:$orange:20:100"
cat "$E2E_TMP/shown.txt"
cp "$E2E_TMP/shown.png" "$shots/help.png"
e2e_hold_until Escape "the main page after the help page" \
    e2e_shot_matches "$E2E_TMP/main_page.png" "$E2E_TMP/page.png" "$E2E_MENU_BUTTONS" 300

# M: SOUND OFF for a moment, and kept.
e2e_hold_until m "the sound off" e2e_printed "sound: off" 1
wait_shown "SOUND OFF" "SOUND OFF:$jaune:124:202"
cp "$E2E_TMP/shown.png" "$shots/sound_off.png"
e2e_quit_from_menu "first run"
grep -qx "SOUND 0" "$progress" || e2e_fail "the sound switched off is not kept: $(cat "$progress")"

# Second run, with the sound kept off: it says so, and SDL's disk audio driver records nothing but
# zeros all along. The chooser, at level 2, not cleared; to the left level 1, its stars and best, and
# the stars of the set; back to level 2, and Enter plays it.
recording="$E2E_TMP/audio.raw"
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$recording" e2e_start_game "$game"
e2e_wait_line "sound: off"
before="$E2E_TMP/menu_background.png"
wait_shown "SOUND OFF at the start" "SOUND OFF:$jaune:124:202"
classic_adventure
e2e_menu_key space
expect_no_match 1.5
total="STARS 3 OF 9:$jaune:$((257 - 4 * 12)):116"
wait_shown "level 2 in the chooser" "NOT CLEARED:$orange:$((61 - 4 * 11)):99" "$total"
cp "$E2E_TMP/shown.png" "$shots/chooser.png"
e2e_hold_until Left "level 1's best in the chooser" \
    shot_shows "3 STARS:$jaune:$((61 - 4 * 7)):99" "BEST $score:$orange:$((61 - 4 * (5 + ${#score}))):115" "$total"
cat "$E2E_TMP/shown.txt"
cp "$E2E_TMP/shown.png" "$shots/chooser_level1.png"
e2e_hold_until Right "level 2 chosen again" shot_shows "NOT CLEARED:$orange:$((61 - 4 * 11)):99"
e2e_hold_until Return "level 2 from the chooser" e2e_printed "main: returned from MainMenu()" 1
e2e_wait_matches "$shots/level2.png" "$shots/level2_again.png" 320x240+0+0 1500 "the chooser to start level 2"
echo "level 2 from the chooser: $E2E_CHANGED pixels differ from level 2 reached by play"

# Level 2 cleared, level 3 lost by its first shot: GAME OVER four seconds after the loss.
e2e_hold_until space "level 3 in the progress file" progress_says 3
e2e_wait_still "$shots/level3.png" 128x40+96+20 "level 3's top rows"
e2e_hold_until space "GAME OVER" e2e_shot_differs "$shots/level3.png" "$shots/game_over.png" 288x64+16+65 3000
echo "GAME OVER: $E2E_CHANGED pixels changed where it stands"
# The run entered the empty high-score table: fire, still held from the last shot, takes no letter;
# up and fire spell BBA and fire on the last letter keeps it and shows the table.
xdotool keydown space
e2e_wait_line_count "in MainMenu" 2
e2e_wait_still "$shots/entry.png" "$letters" "the entry of three letters"
xdotool keyup space
entry_key Up "B first"
entry_key space "the second letter"
entry_key Up "B second"
entry_key space "the third letter"
e2e_hold_until space "the high-score table" \
    e2e_shot_differs "$E2E_TMP/letters.png" "$shots/high_scores.png" 320x240+0+0 3000
grep -Eq '^HIGH [0-9]+ 3 BBA ' "$progress" || e2e_fail "no high score for BBA: $(cat "$progress")"
e2e_hold_until Escape "the one-player page after the table" \
    e2e_shot_matches "$E2E_TMP/menu_background.png" "$shots/after_game_over.png" "$E2E_MENU_BAND" 300
e2e_menu_key Escape
e2e_quit_from_menu "second run"
grep -qx "LEVEL 3" "$progress" || e2e_fail "progress lost: $(cat "$progress")"
recorded=$(stat -c %s "$recording")
[ "$recorded" -ge $((44100 * 4)) ] || e2e_fail "the disk audio driver recorded only $recorded bytes"
heard=$(tr -d '\0' <"$recording" | wc -c)
[ "$heard" -eq 0 ] || e2e_fail "started with the sound kept off, $heard bytes of sound were played"
echo "started with the sound kept off: $recorded bytes of silence recorded"

# Third run, where nothing can be kept (the data directory's place is taken by a file): level 1 at once,
# level 2 reached all the same, one line on standard error, and a clean end.
: >"$E2E_TMP/blocked"
export XDG_DATA_HOME="$E2E_TMP/blocked"
e2e_start_game "$game"
start_level_one
e2e_hold_until space "level 2 with nothing kept" \
    e2e_shot_matches "$shots/level2.png" "$shots/level2_unkept.png" 320x240+0+0 1500
leave_and_quit "nothing kept"
said=$(grep -c '^progress: ' "$E2E_ERR")
echo "nothing kept: $said line(s) on standard error: $(cat "$E2E_ERR")"
[ "$said" -eq 1 ] || e2e_fail "$said lines about the progress on standard error"
[ ! -s "$E2E_TMP/blocked" ] || e2e_fail "the file in the way was written"
echo "PASS"
