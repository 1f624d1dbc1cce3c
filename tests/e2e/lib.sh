# Shared functions of the end-to-end tests: a private X server, the game under it, keys, screenshots and
# waiting for output lines. Source it, then call e2e_init with the zorbix binary; everything started here
# is stopped by the exit trap.

E2E_GAME=""        # absolute path of the zorbix binary
E2E_TMP=""         # scratch directory, removed at exit
E2E_XVFB_PID=""
E2E_WM_PID=""      # openbox, on screens larger than the game's
E2E_GAME_PID=""
E2E_OUT=""         # the game's standard output and standard error
E2E_ERR=""
E2E_STATUS=""      # exit status of the game once it has ended

e2e_fail()
{
    echo "FAIL: $*" >&2
    if [ -n "$E2E_OUT" ] && [ -f "$E2E_OUT" ]; then
        echo "--- game stdout:" >&2
        cat -v "$E2E_OUT" >&2
    fi
    if [ -n "$E2E_ERR" ] && [ -f "$E2E_ERR" ]; then
        echo "--- game stderr:" >&2
        cat -v "$E2E_ERR" >&2
    fi
    exit 1
}

e2e_cleanup()
{
    if [ -n "$E2E_GAME_PID" ] && kill -0 "$E2E_GAME_PID" 2>/dev/null; then
        kill "$E2E_GAME_PID" 2>/dev/null
        sleep 0.5
        kill -9 "$E2E_GAME_PID" 2>/dev/null
    fi
    if [ -n "$E2E_WM_PID" ]; then
        kill "$E2E_WM_PID" 2>/dev/null
        wait "$E2E_WM_PID" 2>/dev/null
    fi
    if [ -n "$E2E_XVFB_PID" ]; then
        kill "$E2E_XVFB_PID" 2>/dev/null
        wait "$E2E_XVFB_PID" 2>/dev/null
    fi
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
    trap e2e_cleanup EXIT
    trap 'exit 1' INT TERM
}

# e2e_start_xvfb [WIDTH HEIGHT]: starts Xvfb on a free display (it picks the number itself and reports
# it once it accepts clients). By default the screen is exactly the game's 320 × 240, with no window
# manager: nothing would resize a full-screen window, so on a larger screen without one the window
# would show only a corner of the scaled picture. Given a size, the screen is that large and openbox
# runs on it, as on a player's desktop.
e2e_start_xvfb()
{
    local width="${1:-320}" height="${2:-240}"
    local display_file="$E2E_TMP/display"
    Xvfb -displayfd 3 -screen 0 "${width}x${height}x24" -nolisten tcp 3>"$display_file" 2>"$E2E_TMP/xvfb.log" &
    E2E_XVFB_PID=$!
    local tries=0
    while [ ! -s "$display_file" ]; do
        tries=$((tries + 1))
        [ "$tries" -le 100 ] || e2e_fail "Xvfb did not start: $(cat "$E2E_TMP/xvfb.log")"
        kill -0 "$E2E_XVFB_PID" 2>/dev/null || e2e_fail "Xvfb ended: $(cat "$E2E_TMP/xvfb.log")"
        sleep 0.1
    done
    export DISPLAY=":$(tr -d '\n' <"$display_file")"
    export SDL_VIDEODRIVER=x11
    E2E_SCREEN_W=$width
    E2E_SCREEN_H=$height
    E2E_WIN_X=0 E2E_WIN_Y=0 E2E_WIN_W=320 E2E_WIN_H=240
    if [ $# -ge 2 ]; then
        command -v openbox >/dev/null || e2e_fail "missing tool: openbox"
        openbox >"$E2E_TMP/openbox.log" 2>&1 &
        E2E_WM_PID=$!
        # openbox announces itself on the root window once it manages the screen.
        tries=0
        until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
            tries=$((tries + 1))
            [ "$tries" -le 100 ] || e2e_fail "openbox did not start: $(cat "$E2E_TMP/openbox.log")"
            sleep 0.1
        done
        # It sets that property while it is still starting up; a moment more lets it settle before the
        # game's window asks to be mapped.
        sleep 0.5
    fi
}

# e2e_start_game DIRECTORY [ARGUMENTS…]: starts the game from DIRECTORY (where it finds gfx/ and levels/).
e2e_start_game()
{
    local directory="$1"
    shift
    (cd "$directory" && exec "$E2E_GAME" "$@") >"$E2E_OUT" 2>"$E2E_ERR" &
    E2E_GAME_PID=$!
}

# e2e_wait_line TEXT [SECONDS]: waits until a line of the game's standard output equals TEXT.
e2e_wait_line()
{
    local text="$1"
    local limit=$((${2:-20} * 10))
    local tries=0
    until grep -qxF -- "$text" "$E2E_OUT" 2>/dev/null; do
        tries=$((tries + 1))
        [ "$tries" -le "$limit" ] || e2e_fail "no line '$text' within ${2:-20} s"
        sleep 0.1
    done
}

# e2e_wait_exit [SECONDS]: waits for the game to end and stores its status in E2E_STATUS.
e2e_wait_exit()
{
    local limit=$((${1:-20} * 10))
    local tries=0
    while kill -0 "$E2E_GAME_PID" 2>/dev/null; do
        tries=$((tries + 1))
        [ "$tries" -le "$limit" ] || e2e_fail "the game did not end within ${1:-20} s"
        sleep 0.1
    done
    wait "$E2E_GAME_PID"
    E2E_STATUS=$?
    E2E_GAME_PID=""
}

# e2e_press KEY: the game polls the key state once a frame, so a key is held long enough to be seen.
e2e_press()
{
    xdotool keydown "$1"
    sleep 0.2
    xdotool keyup "$1"
}

# e2e_hold KEY SECONDS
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
    local info tries=0
    until info=$(xwininfo -name "Zorbix 0.9.1" 2>/dev/null); do
        tries=$((tries + 1))
        [ "$tries" -le 50 ] || e2e_fail "no game window on the screen"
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

# e2e_game_screenshot FILE: the game's picture alone, brought back to 320 × 240 by taking one screen
# pixel in the middle of every game pixel, so that the game-pixel areas of the tests apply at any scale.
e2e_game_screenshot()
{
    local whole="$E2E_TMP/whole.png" s left top width height
    e2e_screenshot "$whole"
    read -r s left top width height < <(e2e_viewport)
    convert "$whole" -crop "${width}x${height}+${left}+${top}" +repage -sample "320x240!" \
        "$1" || e2e_fail "screenshot failed"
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
        sleep 0.2
        e2e_read_mouse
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

# e2e_wait_line_count TEXT COUNT [SECONDS]: waits until TEXT has been printed COUNT times.
e2e_wait_line_count()
{
    local limit=$((${3:-20} * 10))
    local tries=0
    until [ "$(e2e_line_count "$1")" -ge "$2" ]; do
        tries=$((tries + 1))
        [ "$tries" -le "$limit" ] || e2e_fail "line '$1' not printed $2 times within ${3:-20} s"
        sleep 0.1
    done
}

# e2e_changed_pixels A B GEOMETRY: pixels that differ between two screenshots within a crop (WxH+X+Y),
# ignoring differences of a few percent (JPEG-smooth backgrounds redrawn in place).
e2e_changed_pixels()
{
    local crop_a="$E2E_TMP/crop_a.png" crop_b="$E2E_TMP/crop_b.png"
    convert "$1" -crop "$3" +repage "$crop_a"
    convert "$2" -crop "$3" +repage "$crop_b"
    compare -metric AE -fuzz 5% "$crop_a" "$crop_b" null: 2>&1 | cut -d' ' -f1
}

# e2e_expect_lit BEFORE AFTER GEOMETRY WHERE: SINGLE PLAYER, in GEOMETRY (WxH+X+Y), has lit up between the
# two screenshots: at least 500 of its pixels changed. WHERE says how the pointer got there.
e2e_expect_lit()
{
    local lit
    lit=$(e2e_changed_pixels "$1" "$2" "$3")
    echo "SINGLE PLAYER lit $4: $lit pixels changed"
    [ "$lit" -ge 500 ] || e2e_fail "SINGLE PLAYER did not light up $4 ($lit pixels changed)"
}

# e2e_quit_from_menu CASE: START (Escape) on the main page ends the game with status 0. The key is held
# again while the game runs on, since a start-up slowed by a loaded machine may miss the first hold.
e2e_quit_from_menu()
{
    local attempt
    for attempt in 1 2 3 4 5; do
        e2e_hold Escape 0.3
        for _ in $(seq 1 30); do
            kill -0 "$E2E_GAME_PID" 2>/dev/null || break 2
            sleep 0.1
        done
    done
    e2e_wait_exit 15
    [ "$E2E_STATUS" -eq 0 ] || e2e_fail "$1: exit status $E2E_STATUS"
}
