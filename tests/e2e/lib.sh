# Shared functions of the end-to-end tests: a private X server, the game under it, keys, screenshots and
# waiting for output lines. Source it, then call e2e_init with the zorbix binary; everything started here
# is stopped by the exit trap. A test script is tests/e2e/test_NAME.sh, run by ctest (label e2e) as
# `bash test_NAME.sh path/to/zorbix` from the source tree; it prints PASS at the end.
#
# A new test usually reads:
#     . "$(dirname "$0")/lib.sh"
#     e2e_init "$1"
#     e2e_start_xvfb 1280 960               # or e2e_start_xvfb for the bare 320 x 240 screen
#     e2e_start_game_at_menu "$PWD"
#     e2e_menu_key space                    # ... keys held until their effect shows
#     e2e_quit_from_menu "what was tested"
#     echo "PASS"
#
# Every X server a script starts is its own, on a display number Xvfb picks, so scripts run beside each
# other (ctest runs them in parallel): nothing may use a fixed display, port or file outside E2E_TMP.
# A script that needs the whole machine or a fixed resource says so in tests/CMakeLists.txt.
#
# The helpers, by what they are for:
#   Set-up      e2e_init, e2e_start_xvfb [W H] (openbox on a W x H desktop, the player's case),
#               e2e_start_bare_xvfb W H (no window manager: a kiosk), e2e_another_xvfb [W H] (one more
#               bare server for a second game, its display in E2E_OTHER_DISPLAY), e2e_start_game,
#               e2e_start_game_at_menu, e2e_stop_process, e2e_fail.
#   Waiting     e2e_wait_until WHAT SECONDS COMMAND..., e2e_wait_line, e2e_wait_line_count, e2e_printed,
#               e2e_line_count, e2e_lines_in_order, e2e_wait_exit (status in E2E_STATUS), e2e_game_ended.
#               Every wait is on a condition, up to E2E_PATIENCE seconds; never a fixed sleep.
#   The screen  e2e_find_window, e2e_viewport, e2e_to_screen, e2e_screenshot (the X screen),
#               e2e_game_screenshot (the game's 320 x 240 picture at any scale), e2e_colours,
#               e2e_changed_pixels, e2e_shot_differs, e2e_shot_matches, e2e_wait_changed,
#               e2e_wait_matches, e2e_wait_still.
#   Keys        e2e_hold_until KEY WHAT COMMAND... (held until the effect shows), e2e_hold,
#               e2e_hold_exactly; the menu: e2e_wait_menu_page, e2e_menu_key, e2e_menu_start_match,
#               e2e_quit_from_menu, e2e_pointer_to, e2e_read_mouse, e2e_expect_lit.
# Positions are game pixels (0-319, 0-239) unless a name says screen.

E2E_GAME=""        # absolute path of the zorbix binary
E2E_TMP=""         # scratch directory, removed at exit
E2E_XVFB_PID=""
E2E_WM_PID=""      # openbox, on screens larger than the game's
E2E_MORE_XVFB_PIDS="" # the servers e2e_another_xvfb started
E2E_OTHER_DISPLAY="" # the display of the last of them
E2E_GAME_PID=""
E2E_OUT=""         # the game's standard output and standard error
E2E_ERR=""
E2E_STATUS=""      # exit status of the game once it has ended
E2E_SCREEN_W=320 E2E_SCREEN_H=240 # the X screen, as e2e_start_xvfb made it
# How long any wait on the game may take before the test fails: far more than an idle machine needs,
# so that a machine loaded by a build running beside the tests only makes them slower.
E2E_PATIENCE=60

e2e_fail()
{
    echo "FAIL: $*" >&2
    # The error output first: it is short and says why, where a long standard output would hide it.
    if [ -n "$E2E_ERR" ] && [ -f "$E2E_ERR" ]; then
        echo "--- game stderr:" >&2
        cat -v "$E2E_ERR" >&2
    fi
    if [ -n "$E2E_OUT" ] && [ -f "$E2E_OUT" ]; then
        echo "--- game stdout:" >&2
        cat -v "$E2E_OUT" >&2
    fi
    exit 1
}

# e2e_stop_process PID: SIGTERM, a few seconds to end, then SIGKILL.
e2e_stop_process()
{
    kill "$1" 2>/dev/null || return 0
    local tries
    for tries in $(seq 1 50); do
        kill -0 "$1" 2>/dev/null || return 0
        sleep 0.1
    done
    kill -9 "$1" 2>/dev/null
}

# e2e_wait_until WHAT SECONDS COMMAND…: runs COMMAND every tenth of a second until it succeeds; after
# SECONDS of the clock (not of tries, which a slow COMMAND stretches) the test fails, naming WHAT.
e2e_wait_until()
{
    local what="$1" seconds="$2"
    shift 2
    local deadline=$((SECONDS + seconds))
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || e2e_fail "waited $seconds s for $what"
        sleep 0.1
    done
}

e2e_cleanup()
{
    if [ -n "$E2E_GAME_PID" ] && kill -0 "$E2E_GAME_PID" 2>/dev/null; then
        e2e_stop_process "$E2E_GAME_PID"
    fi
    if [ -n "$E2E_WM_PID" ]; then
        kill "$E2E_WM_PID" 2>/dev/null
        wait "$E2E_WM_PID" 2>/dev/null
    fi
    local pid
    for pid in $E2E_XVFB_PID $E2E_MORE_XVFB_PIDS; do
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    if [ -n "$E2E_TMP" ]; then
        rm -rf "$E2E_TMP"
    fi
}

# e2e_init ZORBIX: checks the tools, makes the scratch directory and installs the exit trap.
e2e_init()
{
    E2E_GAME="$(realpath "$1")"
    [ -x "$E2E_GAME" ] || e2e_fail "no game binary at '$1'"
    for tool in Xvfb xdotool import convert; do
        command -v "$tool" >/dev/null || e2e_fail "missing tool: $tool"
    done
    E2E_TMP="$(mktemp -d)"
    E2E_OUT="$E2E_TMP/stdout.txt"
    E2E_ERR="$E2E_TMP/stderr.txt"
    # Test machines have no sound card: the game plays into SDL's dummy audio driver, which hears
    # everything and says nothing, unless a test asks for another driver.
    export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
    # The progress the game keeps goes to the scratch directory: a player's own progress is neither
    # read (CLASSIC ADVENTURE would open the level chooser) nor written.
    export XDG_DATA_HOME="$E2E_TMP/data"
    # A hosting game announces itself to every broadcast address of the machine: none leaves a test
    # but the one that runs its games in network namespaces of its own and turns discovery back on.
    export ZORBIX_DISCOVERY="${ZORBIX_DISCOVERY:-0}"
    trap e2e_cleanup EXIT
    trap 'exit 1' INT TERM
}

# e2e_launch_xvfb WIDTH HEIGHT: starts one more Xvfb on a free display (it picks the number itself and
# reports it once it accepts clients); sets E2E_LAUNCHED_PID and E2E_LAUNCHED_DISPLAY.
e2e_launch_xvfb()
{
    local display_file log
    display_file=$(mktemp "$E2E_TMP/display.XXXXXX")
    log="$display_file.log"
    # -noreset: a screenshot taken while the game is still connecting would otherwise be the last
    # client to leave, and the server's reset would drop the game's connection ("x11 not available").
    Xvfb -displayfd 3 -screen 0 "${1}x${2}x24" -nolisten tcp -noreset 3>"$display_file" 2>"$log" &
    E2E_LAUNCHED_PID=$!
    local deadline=$((SECONDS + E2E_PATIENCE))
    while [ ! -s "$display_file" ]; do
        [ "$SECONDS" -lt "$deadline" ] || e2e_fail "Xvfb did not start: $(cat "$log")"
        kill -0 "$E2E_LAUNCHED_PID" 2>/dev/null || e2e_fail "Xvfb ended: $(cat "$log")"
        sleep 0.05
    done
    E2E_LAUNCHED_DISPLAY=":$(tr -d '\n' <"$display_file")"
}

# e2e_start_xvfb [WIDTH HEIGHT]: the test's X server, DISPLAY set to it. By default the screen is exactly
# the game's 320 × 240, with no window manager. Given a size, the screen is that large and openbox runs
# on it, as on a player's desktop (the game full screen, the picture scaled and centred).
e2e_start_xvfb()
{
    e2e_start_bare_xvfb "${1:-320}" "${2:-240}"
    if [ $# -ge 2 ]; then
        command -v openbox >/dev/null || e2e_fail "missing tool: openbox"
        # openbox runs its start-up command once it has taken the screen over, just before it starts
        # handling requests: the game's window, mapped after that, is managed from its first request.
        local ready="$E2E_TMP/openbox.ready"
        openbox --startup "touch $ready" >"$E2E_TMP/openbox.log" 2>&1 &
        E2E_WM_PID=$!
        e2e_wait_until "openbox to start: $(cat "$E2E_TMP/openbox.log")" "$E2E_PATIENCE" test -e "$ready"
    fi
}

# e2e_start_bare_xvfb WIDTH HEIGHT: the test's X server at that size with no window manager, as in a
# kiosk or a plain xinit session; DISPLAY set to it.
e2e_start_bare_xvfb()
{
    e2e_launch_xvfb "$1" "$2"
    E2E_XVFB_PID=$E2E_LAUNCHED_PID
    export DISPLAY="$E2E_LAUNCHED_DISPLAY"
    export SDL_VIDEODRIVER=x11
    E2E_SCREEN_W=$1
    E2E_SCREEN_H=$2
    E2E_WIN_X=0 E2E_WIN_Y=0 E2E_WIN_W=320 E2E_WIN_H=240
}

# e2e_another_xvfb [WIDTH HEIGHT]: one more bare X server (320 × 240 by default) for a second game,
# stopped at exit; its display is in E2E_OTHER_DISPLAY, DISPLAY stays as it was. Run a command against
# it as DISPLAY="$E2E_OTHER_DISPLAY" COMMAND.
e2e_another_xvfb()
{
    e2e_launch_xvfb "${1:-320}" "${2:-240}"
    E2E_MORE_XVFB_PIDS="$E2E_MORE_XVFB_PIDS $E2E_LAUNCHED_PID"
    E2E_OTHER_DISPLAY=$E2E_LAUNCHED_DISPLAY
}

# e2e_start_game DIRECTORY [ARGUMENTS…]: starts the game from DIRECTORY (where it finds gfx/ and levels/).
e2e_start_game()
{
    local directory="$1"
    shift
    (cd "$directory" && exec "$E2E_GAME" "$@") >"$E2E_OUT" 2>"$E2E_ERR" &
    E2E_GAME_PID=$!
}

# e2e_start_game_at_menu DIRECTORY [ARGUMENTS…]: e2e_start_game, then waits for the first menu.
e2e_start_game_at_menu()
{
    e2e_start_game "$@"
    e2e_wait_line "MainMenu: returned from display_AddFill"
}

# e2e_wait_line TEXT: waits until a line of the game's standard output equals TEXT.
e2e_wait_line()
{
    e2e_wait_line_count "$1" 1
}

# e2e_printed_prefix PREFIX N: at least N lines of the game's standard output start with PREFIX.
e2e_printed_prefix()
{
    [ "$(grep -c "^$1" "$E2E_OUT")" -ge "$2" ]
}

# e2e_last_line PREFIX: the rest of the last line of the game's output that starts with PREFIX.
e2e_last_line()
{
    grep "^$1" "$E2E_OUT" | tail -n 1 | cut -c$((${#1} + 1))-
}

# e2e_press_until_printed HOLD KEY LINE [any]: holds KEY with HOLD (e2e_hold_until, or a script's own
# for a controller button) until the game prints LINE once more than before (with "any": a line starting
# with LINE).
e2e_press_until_printed()
{
    local hold="$1" key="$2" line="$3" count
    if [ $# -ge 4 ]; then
        count=$(grep -c "^$line" "$E2E_OUT")
        "$hold" "$key" "'$line'" e2e_printed_prefix "$line" $((count + 1))
    else
        count=$(e2e_line_count "$line")
        "$hold" "$key" "'$line'" e2e_printed "$line" $((count + 1))
    fi
}

# e2e_wait_exit: waits for the game to end and stores its status in E2E_STATUS.
e2e_wait_exit()
{
    e2e_wait_until "the game to end" "$E2E_PATIENCE" e2e_game_ended
    wait "$E2E_GAME_PID"
    E2E_STATUS=$?
    E2E_GAME_PID=""
}

e2e_game_ended()
{
    ! kill -0 "$E2E_GAME_PID" 2>/dev/null
}

# e2e_hold KEY SECONDS: for keys whose effect needs no waiting (a turn of the launcher between shots).
e2e_hold()
{
    xdotool keydown "$1"
    sleep "$2"
    xdotool keyup "$1"
}

# e2e_screenshot FILE: the whole X screen as PNG.
e2e_screenshot()
{
    import -window root "$1" 2>/dev/null || e2e_fail "screenshot failed"
}

# e2e_colours FILE [GEOMETRY]: number of distinct colours in the picture, or in a crop of it (WxH+X+Y).
e2e_colours()
{
    if [ -n "${2:-}" ]; then
        convert "$1" -crop "$2" +repage -format %k info:
    else
        convert "$1" -format %k info:
    fi
}

# e2e_lines_in_order FILE LINE…: the lines occur in FILE in this order (others may come between).
e2e_lines_in_order()
{
    local file="$1"
    shift
    local from=1
    local line
    for line in "$@"; do
        local found
        found=$(tail -n +"$from" "$file" | grep -nxF -m1 -- "$line" | cut -d: -f1)
        [ -n "$found" ] || e2e_fail "line '$line' missing or out of order"
        from=$((from + found))
    done
}

# ---- Driving the menu pointer and comparing screenshots ----

# Positions are in game pixels (0–319, 0–239): on a larger screen the game's window shows them scaled
# and centred, as e2e_find_window measured it last; on the bare 320 × 240 screen they are the screen's.

# e2e_find_window: measures where the game's window lies on the screen (E2E_WIN_X, E2E_WIN_Y, E2E_WIN_W,
# E2E_WIN_H), to be called again after a switch between full screen and window.
e2e_find_window()
{
    local info deadline=$((SECONDS + E2E_PATIENCE))
    until info=$(xwininfo -name "Zorbix 0.9.1" 2>/dev/null); do
        [ "$SECONDS" -lt "$deadline" ] || e2e_fail "no game window on the screen"
        sleep 0.1
    done
    E2E_WIN_X=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")
    E2E_WIN_Y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")
    E2E_WIN_W=$(awk '/Width:/ {print $2}' <<<"$info")
    E2E_WIN_H=$(awk '/Height:/ {print $2}' <<<"$info")
}

# The picture inside the window: the largest scale that fits, centred, as SDL draws it (single precision
# floats, which the awk doubles reproduce for these sizes). Prints "scale left top width height".
e2e_viewport()
{
    awk -v w="$E2E_WIN_W" -v h="$E2E_WIN_H" -v x="$E2E_WIN_X" -v y="$E2E_WIN_Y" 'BEGIN {
        sx = w / 320; sy = h / 240
        if (sx <= sy) { s = sx; vw = w; vh = int(240 * s); left = 0; top = int((h - vh) / 2) }
        else { s = sy; vh = h; vw = int(320 * s); top = 0; left = int((w - vw) / 2) }
        printf "%s %d %d %d %d\n", s, x + left, y + top, vw, vh }'
}

# e2e_to_screen X Y: sets E2E_SCREEN_X and E2E_SCREEN_Y to the screen pixel in the middle of game pixel
# (X, Y).
e2e_to_screen()
{
    read -r E2E_SCREEN_X E2E_SCREEN_Y < <(e2e_viewport | awk -v gx="$1" -v gy="$2" '{
        printf "%d %d\n", $2 + int((gx + 0.5) * $1), $3 + int((gy + 0.5) * $1) }')
}

# Sets E2E_MOUSE_X and E2E_MOUSE_Y to the game pixel under the mouse cursor (the menu warps it to the
# pointer), and E2E_MOUSE_SCREEN_X, E2E_MOUSE_SCREEN_Y to the cursor's screen pixel.
e2e_read_mouse()
{
    local X Y SCREEN WINDOW
    eval "$(xdotool getmouselocation --shell)"
    E2E_MOUSE_SCREEN_X=$X
    E2E_MOUSE_SCREEN_Y=$Y
    read -r E2E_MOUSE_X E2E_MOUSE_Y < <(e2e_viewport | awk -v mx="$X" -v my="$Y" '{
        printf "%d %d\n", int((mx - $2) / $1), int((my - $3) / $1) }')
}

# e2e_read_mouse_settled: e2e_read_mouse once the game has stopped moving the pointer (two readings a
# tenth of a second apart agree), its last passes after a key was let go included.
e2e_read_mouse_settled()
{
    local x y deadline=$((SECONDS + E2E_PATIENCE))
    e2e_read_mouse
    while :; do
        x=$E2E_MOUSE_SCREEN_X y=$E2E_MOUSE_SCREEN_Y
        sleep 0.1
        e2e_read_mouse
        [ "$x" != "$E2E_MOUSE_SCREEN_X" ] || [ "$y" != "$E2E_MOUSE_SCREEN_Y" ] || return 0
        [ "$SECONDS" -lt "$deadline" ] || e2e_fail "the pointer kept moving for $E2E_PATIENCE s"
    done
}

# e2e_game_screenshot FILE: the game's picture alone, brought back to 320 × 240 by taking one screen
# pixel in the middle of every game pixel, so that the game-pixel areas of the tests apply at any scale.
e2e_game_screenshot()
{
    local s left top width height
    if [ "$E2E_SCREEN_W" -eq 320 ] && [ "$E2E_SCREEN_H" -eq 240 ]; then
        e2e_screenshot "$1" # the screen is the game's picture
        return
    fi
    read -r s left top width height < <(e2e_viewport)
    # One process reads the screen and samples it: no picture of the whole screen is written.
    convert x:root -crop "${width}x${height}+${left}+${top}" +repage -sample "320x240!" "$1" 2>/dev/null ||
        e2e_fail "screenshot failed"
}

E2E_PASS_MS=12  # estimated length of one menu pass, corrected by every hold of e2e_pointer_to

# e2e_hold_exactly KEY SECONDS: one xdotool call, so that no process start-up stretches the hold.
e2e_hold_exactly()
{
    xdotool keydown "$1" sleep "$2" keyup "$1"
}

# e2e_pointer_axis x|y TARGET: moves the pointer along one axis to within 16 screen pixels of TARGET.
# A held arrow moves the pointer 3 steps per menu pass, 1 logical unit per step for the first 40
# steps and 4 from then on (2 and 0.5 screen pixels); reading the mouse back is slow, so each hold is
# timed from the distance left and the measured pass length, and aims at 60 % of it.
e2e_pointer_axis()
{
    local axis="$1" target="$2" attempt
    for attempt in $(seq 1 20); do
        e2e_read_mouse
        local position="$E2E_MOUSE_X" increase=Right decrease=Left
        if [ "$axis" = y ]; then
            position="$E2E_MOUSE_Y" increase=Down decrease=Up
        fi
        local distance=$((target - position)) key="$increase"
        if [ "$distance" -lt 0 ]; then
            distance=$((-distance))
            key="$decrease"
        fi
        [ "$distance" -gt 16 ] || return 0
        local seconds
        seconds=$(awk -v d="$distance" -v ms="$E2E_PASS_MS" 'BEGIN {
            units = 2 * d * 0.6
            steps = units <= 40 ? units : 40 + (units - 40) / 4
            passes = steps / 3
            if (passes < 1) passes = 1
            printf "%.3f", passes * ms / 1000 }')
        e2e_hold_exactly "$key" "$seconds"
        e2e_read_mouse_settled
        local moved="$E2E_MOUSE_X"
        if [ "$axis" = y ]; then moved="$E2E_MOUSE_Y"; fi
        moved=$((moved - position))
        moved=${moved#-}
        # A move that reached neither edge tells the pass length: steps taken = units moved, slow then fast.
        # The estimate follows the measures halfway, as the pace of a loaded machine wanders.
        if [ "$moved" -gt 2 ] && [ "$moved" -lt $((distance * 3)) ]; then
            E2E_PASS_MS=$(awk -v m="$moved" -v s="$seconds" -v old="$E2E_PASS_MS" 'BEGIN {
                units = 2 * m
                steps = units <= 40 ? units : 40 + (units - 40) / 4
                printf "%.1f", (old + s * 1000 / (steps / 3)) / 2 }')
        fi
    done
    e2e_read_mouse
    e2e_fail "the pointer stopped at $E2E_MOUSE_X,$E2E_MOUSE_Y on its way to $axis $target"
}

# e2e_pointer_to X Y: moves the menu pointer with the arrow keys to (X, Y) on the screen.
e2e_pointer_to()
{
    e2e_pointer_axis x "$1"
    e2e_pointer_axis y "$2"
}

# e2e_line_count TEXT: how many lines of the game's standard output equal TEXT.
e2e_line_count()
{
    grep -cxF -- "$1" "$E2E_OUT" 2>/dev/null
}

# e2e_wait_line_count TEXT COUNT: waits until TEXT has been printed COUNT times; a game that ended
# short of them fails the test at once.
e2e_wait_line_count()
{
    e2e_wait_until "line '$1' printed $2 time(s)" "$E2E_PATIENCE" e2e_printed "$1" "$2"
}

e2e_printed()
{
    [ "$(e2e_line_count "$1")" -ge "$2" ] && return 0
    if [ -n "$E2E_GAME_PID" ] && ! kill -0 "$E2E_GAME_PID" 2>/dev/null; then
        [ "$(e2e_line_count "$1")" -ge "$2" ] || e2e_fail "the game ended before printing '$1' $2 time(s)"
    fi
    return 1
}

# e2e_changed_pixels A B GEOMETRY: pixels that differ between two screenshots within a crop (WxH+X+Y),
# ignoring differences of a few percent (JPEG-smooth backgrounds redrawn in place).
e2e_changed_pixels()
{
    compare -metric AE -fuzz 5% "$1[$3]" "$2[$3]" null: 2>&1 | cut -d' ' -f1
}

# e2e_expect_lit BEFORE AFTER GEOMETRY WHERE: SINGLE PLAYER, in GEOMETRY (WxH+X+Y), lights up: at least
# 500 of its pixels change from BEFORE, screenshots being taken into AFTER until they do. WHERE says how
# the pointer got there.
e2e_expect_lit()
{
    e2e_wait_changed "$1" "$2" "$3" 500 "SINGLE PLAYER to light up $4"
    echo "SINGLE PLAYER lit $4: $E2E_CHANGED pixels changed"
}

# e2e_quit_from_menu CASE: START (Escape), page by page back to the main page, ends the game with
# status 0.
e2e_quit_from_menu()
{
    local page
    for page in 1 2 3 4 5; do
        e2e_menu_key Escape "the game to end or a page back" e2e_page_gone_or_game_ended
        e2e_game_ended && break
    done
    e2e_wait_exit
    [ "$E2E_STATUS" -eq 0 ] || e2e_fail "$1: exit status $E2E_STATUS"
}

e2e_page_gone_or_game_ended()
{
    e2e_game_ended ||
        e2e_shot_differs "$E2E_TMP/page_before.png" "$E2E_TMP/page_after.png" "$E2E_MENU_BUTTONS" 1000
}

# ---- Waiting on the screen ----

E2E_CHANGED="" # pixels changed, as the last e2e_shot_differs or e2e_shot_matches measured them

# e2e_shot_differs REFERENCE SHOT GEOMETRY MIN: takes the game's picture into SHOT; true when at least
# MIN pixels of GEOMETRY differ from REFERENCE.
e2e_shot_differs()
{
    e2e_game_screenshot "$2"
    E2E_CHANGED=$(e2e_changed_pixels "$1" "$2" "$3")
    [ "$E2E_CHANGED" -ge "$4" ]
}

# e2e_shot_matches REFERENCE SHOT GEOMETRY MAX: the same, true when at most MAX pixels differ.
e2e_shot_matches()
{
    e2e_game_screenshot "$2"
    E2E_CHANGED=$(e2e_changed_pixels "$1" "$2" "$3")
    [ "$E2E_CHANGED" -le "$4" ]
}

# e2e_wait_changed REFERENCE SHOT GEOMETRY MIN WHAT: screenshots SHOT until at least MIN pixels of
# GEOMETRY differ from REFERENCE.
e2e_wait_changed()
{
    e2e_wait_until "$5 (at least $4 pixels of $3 changed, $E2E_CHANGED at last)" "$E2E_PATIENCE" \
        e2e_shot_differs "$1" "$2" "$3" "$4"
}

# e2e_wait_matches REFERENCE SHOT GEOMETRY MAX WHAT: screenshots SHOT until at most MAX pixels of
# GEOMETRY differ from REFERENCE.
e2e_wait_matches()
{
    e2e_wait_until "$5 (at most $4 pixels of $3 different, $E2E_CHANGED at last)" "$E2E_PATIENCE" \
        e2e_shot_matches "$1" "$2" "$3" "$4"
}

# e2e_wait_still SHOT GEOMETRY WHAT: screenshots SHOT until GEOMETRY has stayed the same (within a few
# pixels) over three pictures in a row, half a second at least: whatever was moving there has settled.
e2e_wait_still()
{
    local previous="$E2E_TMP/still_previous.png" since=0 deadline=$((SECONDS + E2E_PATIENCE)) started
    e2e_game_screenshot "$previous"
    started=$(date +%s%N)
    while :; do
        sleep 0.2
        e2e_game_screenshot "$1"
        local moved
        moved=$(e2e_changed_pixels "$previous" "$1" "$2")
        if [ "$moved" -le 8 ]; then
            since=$((since + 1))
            if [ "$since" -ge 2 ] && [ $((($(date +%s%N) - started) / 1000000)) -ge 500 ]; then
                return 0
            fi
        else
            since=0
            started=$(date +%s%N)
        fi
        cp "$1" "$previous"
        [ "$SECONDS" -lt "$deadline" ] || e2e_fail "waited $E2E_PATIENCE s for $3 to settle"
    done
}

# ---- Keys held until they show ----

# e2e_hold_until KEY WHAT COMMAND…: holds KEY down until COMMAND succeeds. The game reads the key state
# once a frame, however slowly a loaded machine runs it: a key released after a fixed time could fall
# between two frames, one held until its effect shows cannot. For keys that act once a press (the game
# waits to see them released first), so that holding on does nothing more.
e2e_hold_until()
{
    local key="$1" what="$2"
    shift 2
    xdotool keydown "$key"
    local deadline=$((SECONDS + E2E_PATIENCE))
    until "$@"; do
        if [ "$SECONDS" -ge "$deadline" ]; then
            xdotool keyup "$key"
            e2e_fail "held $key for $E2E_PATIENCE s, and still no $what"
        fi
        sleep 0.05
    done
    xdotool keyup "$key"
}

# The menu's pages (game pixels): the row of buttons, and a band under it that only the background
# shows on every page of picture buttons.
E2E_MENU_BUTTONS=320x80+0+80
E2E_MENU_BAND=320x40+0+160

# e2e_wait_menu_page: a page of picture buttons is on the screen and settled (its button under the
# pointer lit); E2E_TMP/page.png shows it.
e2e_wait_menu_page()
{
    [ -f "$E2E_TMP/menu_background.png" ] ||
        convert "$(dirname "${BASH_SOURCE[0]}")/../../gfx/background/bg_full_menu.jpg" "$E2E_TMP/menu_background.png"
    e2e_wait_matches "$E2E_TMP/menu_background.png" "$E2E_TMP/page.png" "$E2E_MENU_BAND" 300 "a menu page"
    e2e_wait_still "$E2E_TMP/page.png" "$E2E_MENU_BUTTONS" "the menu's buttons"
}

# e2e_menu_key KEY [WHAT COMMAND…]: on a settled menu page, KEY is held until the page has gone (its
# row of buttons changed) or, given, until COMMAND succeeds (the match started, the game ended…).
e2e_menu_key()
{
    local key="$1"
    shift
    e2e_wait_menu_page
    cp "$E2E_TMP/page.png" "$E2E_TMP/page_before.png"
    if [ $# -gt 0 ]; then
        e2e_hold_until "$key" "$@"
    else
        e2e_hold_until "$key" "new menu page after $key" \
            e2e_shot_differs "$E2E_TMP/page_before.png" "$E2E_TMP/page_after.png" "$E2E_MENU_BUTTONS" 1000
    fi
}

# e2e_menu_start_match KEY: KEY pressed on the settled menu page starts a match.
e2e_menu_start_match()
{
    local count
    count=$(e2e_line_count "main: returned from MainMenu()")
    e2e_menu_key "$1" "a match started" e2e_printed "main: returned from MainMenu()" $((count + 1))
}
