#!/usr/bin/env bash
# Music, heard through SDL's disk audio driver, which records what the game plays (see test_sound.sh):
# the menu's theme plays by itself, with no effect; in level 1 the world's theme plays under the effects,
# a shot's launch and landing louder than it; N takes the music away and leaves the effects;
# ZORBIX_MUSIC=0 starts without music, and N brings it in. A FIFO in place of a module: one line naming
# it, and the game plays on.
set -u
. "$(dirname "$0")/lib.sh"
e2e_init "$1"
e2e_start_xvfb
/usr/bin/python3 -c 'import numpy' 2>/dev/null || e2e_fail "missing tool: python3-numpy"

here="$(cd "$(dirname "$0")" && pwd)"
sfx="$PWD/sfx"
recording="$E2E_TMP/audio.raw"
# SDL 2's disk driver records 16-bit stereo (4 bytes a sample frame) at the rate the game opens its
# device at on a desktop (sdl12-compat): 44100 Hz.
rate=44100
effects="launch pop1 pop2 pop3 pop4 pop5 pop6 menu_move menu_press"

# The size of the recording now: where in it a sound started now will be.
mark()
{
    stat -c %s "$recording" 2>/dev/null || echo 0
}

grown_by()
{
    [ "$(mark)" -ge $(($1 + $2 * 4 * rate)) ]
}

# wait_recorded FROM SECONDS: until the recording holds SECONDS more than at mark FROM.
wait_recorded()
{
    e2e_wait_until "$2 s more of the recording" "$E2E_PATIENCE" grown_by "$1" "$2"
}

# loudness FROM TO [WINDOW]: the RMS level (dBFS) and the peak sample of the quietest WINDOW seconds
# (by default the whole stretch) of the recording between two marks. Music sounds in every quarter of
# a second; an effect (the launcher fires by itself after 7 s) cannot lift the quietest one.
loudness()
{
    /usr/bin/python3 -c '
import sys, numpy as np
data = np.fromfile(sys.argv[1], dtype="<i2").astype(np.float64)
rate = int(sys.argv[2])
stretch = data[int(sys.argv[3]) // 2 : int(sys.argv[4]) // 2]
size = int(float(sys.argv[5]) * 2 * rate) if len(sys.argv) > 5 else len(stretch)
windows = [stretch[i : i + size] for i in range(0, max(len(stretch) - size, 0) + 1, max(size // 2, 1))]
quietest = min(windows, key=lambda w: np.mean(w ** 2) if len(w) else 0.0)
rms = np.sqrt(np.mean(quietest ** 2)) if len(quietest) else 0.0
print(f"{20 * np.log10(max(rms, 1e-3) / 32768):.1f} {int(np.max(np.abs(quietest))) if len(quietest) else 0}")
' "$recording" "$rate" "$@"
}

# heard FROM TO: the effects found between two marks, one "NAME SECONDS" per line; the recording is
# searched once, after the game has ended.
heard()
{
    [ -e "$E2E_TMP/found" ] || /usr/bin/python3 "$here/find_sounds.py" "$recording" "$rate" "$sfx" $effects >"$E2E_TMP/found"
    awk -v from="$1" -v to="$2" -v rate="$rate" '$2 >= from / (4 * rate) && $2 < to / (4 * rate) { print $1, $2 }' "$E2E_TMP/found"
}

# landing LAUNCH_SECONDS: the landing after a launch, "NAME SECONDS SCORE": the stick or pop that
# matches best in the two seconds after it. Under the music a stick matches about 0.75, below the
# finder's bar, and the music alone under 0.5: the best match in the window, 0.6 or more, is the landing.
landing()
{
    /usr/bin/python3 - "$recording" "$rate" "$sfx" "$1" "$here" <<'EOF'
import sys
sys.path.insert(0, sys.argv[5])
import numpy as np
from find_sounds import correlate, load_effect
recording, rate, directory, launch = sys.argv[1], int(sys.argv[2]), sys.argv[3], float(sys.argv[4])
left = np.fromfile(recording, dtype="<i2").astype(np.float64)[0::2]
start = int((launch + 0.05) * rate)
stretch = left[start : int((launch + 2.0) * rate)]
best = ("none", 0.0, 0.0)
for name in ["stick"] + [f"pop{i}" for i in range(1, 7)]:
    template = load_effect(f"{directory}/{name}.wav", rate)
    if len(stretch) >= len(template):
        score = correlate(stretch, template)
        at = int(np.argmax(score))
        if score[at] > best[2]:
            best = (name, (start + at) / rate, float(score[at]))
print(f"{best[0]} {best[1]:.3f} {best[2]:.2f}")
EOF
}

# above LEVEL_DB FLOOR_DB: LEVEL is a number above FLOOR.
above()
{
    awk -v l="$1" -v f="$2" 'BEGIN { exit !(l > f) }'
}

start_level()
{
    e2e_pointer_to 112 120
    e2e_menu_key space
    e2e_pointer_to 62 120
    e2e_wait_menu_page
    cp "$E2E_TMP/page.png" "$E2E_TMP/menu_classic_adventure.png"
    e2e_menu_start_match space
    e2e_wait_changed "$E2E_TMP/menu_classic_adventure.png" "$E2E_TMP/level.png" 320x240+0+0 30000 "level 1"
}

bubble_rows=128x112+96+20
fire()
{
    e2e_wait_still "$E2E_TMP/before_shot.png" "$bubble_rows" "the rows before a shot"
    e2e_hold_until space "a shot in the rows" \
        e2e_shot_differs "$E2E_TMP/before_shot.png" "$E2E_TMP/shot.png" "$bubble_rows" 100
    e2e_wait_still "$E2E_TMP/after_shot.png" "$bubble_rows" "the rows after a shot"
}

music_floor=-40 # dBFS: the themes play at about -25, silence is digital zero

# ---- the menu, a level, N ----------------------------------------------------------------------------
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$recording" e2e_start_game "$PWD"
e2e_wait_line "MainMenu: returned from display_AddFill"
menu_from=$(mark)
wait_recorded "$menu_from" 2
menu_to=$(mark)
start_level
level_from=$(mark)
wait_recorded "$level_from" 2
level_to=$(mark)
fire
shot_to=$(mark)
e2e_hold_until n "the music off" e2e_printed "music: off" 1
quiet_from=$(mark)
wait_recorded "$quiet_from" 1
quiet_to=$(mark)
e2e_hold_until space "a shot after N" e2e_shot_differs "$E2E_TMP/after_shot.png" "$E2E_TMP/shot.png" "$bubble_rows" 100
wait_recorded "$(mark)" 1
quiet_shot_to=$(mark)
e2e_hold_until Escape "menu after START" e2e_printed "in MainMenu" 2
e2e_wait_menu_page
e2e_quit_from_menu "disk audio"
[ ! -s "$E2E_ERR" ] || e2e_fail "errors reported with the music on: $(cat "$E2E_ERR")"

read -r menu_db menu_peak <<<"$(loudness "$menu_from" "$menu_to" 0.25)"
echo "menu: music at $menu_db dBFS (peak $menu_peak)"
above "$menu_db" "$music_floor" || e2e_fail "no music in the menu ($menu_db dBFS)"
menu_heard=$(heard "$menu_from" "$menu_to")
[ -z "$menu_heard" ] || e2e_fail "effects in the idle menu:" $menu_heard

read -r level_db level_peak <<<"$(loudness "$level_from" "$level_to" 0.25)"
echo "level 1 before the shot: music at $level_db dBFS"
above "$level_db" "$music_floor" || e2e_fail "no music in level 1 ($level_db dBFS)"
shot=$(heard "$level_to" "$shot_to")
echo "the shot, heard over the music:" $shot
launch=$(awk '$1 == "launch" { print $2; exit }' <<<"$shot")
[ -n "$launch" ] || e2e_fail "no launch heard over the music"
launch_at=$(awk -v s="$launch" -v rate="$rate" 'BEGIN { printf "%d", s * rate * 4 }')
read -r launch_db launch_peak <<<"$(loudness "$launch_at" $((launch_at + rate * 4 * 16 / 100)))"
echo "the launch with the music under it: $launch_db dBFS"
above "$launch_db" "$(awk -v l="$level_db" 'BEGIN { print l + 3 }')" ||
    e2e_fail "the launch ($launch_db dBFS) is not louder than the music ($level_db dBFS)"
read -r landed landed_s landed_score <<<"$(landing "$launch")"
echo "the landing over the music: $landed at $landed_s s (match $landed_score)"
above "$landed_score" 0.6 || e2e_fail "no landing heard over the music (best match $landed $landed_score)"
landed_at=$(awk -v s="$landed_s" -v rate="$rate" 'BEGIN { printf "%d", s * rate * 4 }')
read -r landed_db landed_peak <<<"$(loudness "$landed_at" $((landed_at + rate * 4 / 10)))"
echo "the landing with the music under it: $landed_db dBFS"
above "$landed_db" "$(awk -v l="$level_db" 'BEGIN { print l + 3 }')" ||
    e2e_fail "the landing ($landed_db dBFS) is not louder than the music ($level_db dBFS)"

read -r quiet_db quiet_peak <<<"$(loudness "$quiet_from" "$quiet_to" 0.25)"
echo "after N: $quiet_db dBFS, peak $quiet_peak"
[ "$quiet_peak" -lt 64 ] || e2e_fail "music still heard after N (peak $quiet_peak)"
quiet_shot=$(heard "$quiet_to" "$quiet_shot_to")
echo "a shot after N:" $quiet_shot
grep -q '^launch' <<<"$quiet_shot" || e2e_fail "no launch heard after N: the effects went with the music"

# ---- ZORBIX_MUSIC=0: silence in the menu, and N brings the music in -----------------------------------
rm -f "$recording"
ZORBIX_MUSIC=0 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$recording" e2e_start_game "$PWD"
e2e_wait_line "MainMenu: returned from display_AddFill"
off_from=$(mark)
wait_recorded "$off_from" 1
off_to=$(mark)
e2e_hold_until n "the music on" e2e_printed "music: on" 1
on_from=$(mark)
wait_recorded "$on_from" 2
on_to=$(mark)
e2e_quit_from_menu "ZORBIX_MUSIC=0"
[ ! -s "$E2E_ERR" ] || e2e_fail "ZORBIX_MUSIC=0: errors reported: $(cat "$E2E_ERR")"
read -r off_db off_peak <<<"$(loudness "$off_from" "$off_to" 0.25)"
[ "$off_peak" -lt 64 ] || e2e_fail "ZORBIX_MUSIC=0: music heard in the menu (peak $off_peak)"
read -r on_db on_peak <<<"$(loudness "$on_from" "$on_to" 0.25)"
above "$on_db" "$music_floor" || e2e_fail "ZORBIX_MUSIC=0, then N: no music ($on_db dBFS)"
echo "ZORBIX_MUSIC=0: silent (peak $off_peak), then N: music at $on_db dBFS"

# ---- a FIFO for the menu's theme: one line naming it, the menu without music -------------------------
data="$E2E_TMP/data"
mkdir "$data"
cp -r gfx levels sfx music "$data/"
rm "$data/music/menu.xm"
mkfifo "$data/music/menu.xm"
rm -f "$recording"
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$recording" e2e_start_game "$data"
e2e_wait_line "MainMenu: returned from display_AddFill"
e2e_quit_from_menu "a FIFO for music/menu.xm"
lines=$(wc -l <"$E2E_ERR")
[ "$lines" -eq 1 ] || e2e_fail "a FIFO for a module: $lines lines on standard error instead of one"
grep -aqF '"music/menu.xm"' "$E2E_ERR" || e2e_fail "the line does not name music/menu.xm: $(cat "$E2E_ERR")"
grep -aqF "not a regular file" "$E2E_ERR" || e2e_fail "the line does not say why: $(cat "$E2E_ERR")"
echo "a FIFO for a module: $(cat "$E2E_ERR")"
echo "PASS"
