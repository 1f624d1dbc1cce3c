// Headless battle harness; see harness.h.
#include "harness.h"

#include <cstring>

#include "base/timer.h"
#include "base/utils.h"
#include "battle/loop.h"
#include "battle/match.h"
#include "battle/screen.h"
#include "board/field.h"
#include "display/chargement.h"
#include "display/text.h"
#include "frame/frame.h"
#include "menu/menu.h"
#include "net/netgame.h"
#include "testkit.h"

Uint32 harness_frame_ms = HARNESS_FRAME_MS;
int harness_frame_limit = HARNESS_FRAME_LIMIT;
int harness_timed_out = 0;
int harness_frame_count = 0;
FillRecord harness_drawn_fills[FILL_QUEUE_SIZE];
int harness_drawn_fill_count = 0;

static HarnessScript current_script;

static void ReadPad(Uint8 buttons[PAD_BUTTON_COUNT])
{
    int frame = harness_frame_count++;
    if (current_script) {
        current_script(frame, buttons);
    }
    // A runaway match ends: START, and should START be refused, the match's way out of a broken link.
    if (frame >= harness_frame_limit) {
        buttons[PAD_START] = 1;
        network_ok = 0;
        harness_timed_out = 1;
    }
    timer_Advance(harness_frame_ms);
}

// Installed as screen_frame_hook for the length of a match; it copies the fill queue at the end of
// each composed frame so that harness_TextDrawn can still look at that frame once the queue has
// been reset for the next.
static void KeepDrawnFills()
{
    harness_drawn_fill_count = fill_count;
    std::memcpy(harness_drawn_fills, fill_queue, sizeof(FillRecord) * fill_count);
}

void harness_Start(int32_t seed)
{
    testkit_StartDisplay();
    if (mailbox_Init() != 0) {
        std::abort();
    }
    display_present = 0;
    timer_UseControlledClock(HARNESS_CLOCK_START);
    random_seed = seed;

    // What start-up leaves behind before the first menu.
    std::memset(&player1_field, 0, sizeof player1_field);
    std::memset(&player2_field, 0, sizeof player2_field);
    player1_field.field_bottom = 2 * bg_playable_1p_court->h + 29;
    std::memset(KeyState, 0, sizeof KeyState);
    menu_page = PAGE_MAIN;
    menu_start_level = 1;
    quit_game = 0;
    network_ok = 1;
    is_host = 0;
    testkit_ClearQueues();

    // Every hook, limit and counter goes back to its default, so nothing set by an earlier test
    // carries over.
    current_script = nullptr;
    pad_script = nullptr;
    screen_frame_hook = nullptr;
    harness_frame_ms = HARNESS_FRAME_MS;
    harness_frame_limit = HARNESS_FRAME_LIMIT;
    harness_timed_out = 0;
    harness_frame_count = 0;
    harness_drawn_fill_count = 0;
}

void harness_LayOut(int mode, int cpu_level)
{
    game_mode = mode;
    // CPU versus CPU plays both sides at level 4, whatever cpu_level says; versus CPU gives
    // cpu_level to the second side only; every other mode leaves both sides at 0.
    player1_field.cpu_level = (mode == MODE_CPU_VERSUS_CPU) ? 4 : 0;
    player2_field.cpu_level = (mode == MODE_CPU_VERSUS_CPU) ? 4 : (mode == MODE_VERSUS_CPU) ? cpu_level : 0;
    frame_LayOutFields();
}

void harness_PlayMatch(int mode, HarnessScript script, int cpu_level)
{
    harness_LayOut(mode, cpu_level);
    current_script = std::move(script);
    // Reset here as well, so that the first pad read of this match is frame 0 even after an
    // earlier match in the same test.
    harness_frame_count = 0;
    harness_timed_out = 0;
    // ReadPad is the pad for the whole match: each read numbers the frame, lets the script press
    // buttons and then moves the clock on by harness_frame_ms, so 100 frames at the default 30 ms
    // advance it 3000 ms.
    pad_script = ReadPad;
    screen_frame_hook = KeepDrawnFills;
    PlayMatch();
    // The hooks and the script come off again once PlayMatch returns, so nothing after the match
    // calls them.
    pad_script = nullptr;
    screen_frame_hook = nullptr;
    current_script = nullptr;
}

// A linear scan for a record with the same surface and both rectangles equal field by field; 1 on
// the first match found.
static int FillDrawn(const SDL_Surface* surface, const SDL_Rect& src, const SDL_Rect& dst)
{
    for (int i = 0; i < harness_drawn_fill_count; i++) {
        const FillRecord& r = harness_drawn_fills[i];
        if (r.surface == surface && r.src.x == src.x && r.src.y == src.y && r.src.w == src.w &&
            r.src.h == src.h && r.dst.x == dst.x && r.dst.y == dst.y && r.dst.w == dst.w &&
            r.dst.h == dst.h) {
            return 1;
        }
    }
    return 0;
}

int harness_TextDrawn(const char* text, int size, int colour, int x, int y)
{
    int codes[GLYPH_BUFFER_SIZE];
    int count = display_SetText(text);
    std::memcpy(codes, glyph_buffer, sizeof(int) * count);
    // Glyphs are 16 << size wide and twice that tall: size 0 gives 16 by 32, size 1 gives 32 by
    // 64.
    const Sint16 width = static_cast<Sint16>(16 << size);
    const SDL_Surface* sheet = font_sheets[size * FONT_COLOUR_COUNT + colour];
    for (int i = 0; i < count; i++) {
        // A space draws nothing but still takes its place, so the glyph after it sits at x + i *
        // width.
        if (codes[i] == GLYPH_SPACE) {
            continue;
        }
        SDL_Rect src = {static_cast<Sint16>((codes[i] - 1) * width), 0, static_cast<Uint16>(width),
                        static_cast<Uint16>(2 * width)};
        SDL_Rect dst = {static_cast<Sint16>(x + i * width), static_cast<Sint16>(y),
                        static_cast<Uint16>(width), static_cast<Uint16>(2 * width)};
        // Every glyph other than a space must be found in the drawn fills; one that is missing
        // makes the whole text count as not drawn.
        if (!FillDrawn(sheet, src, dst)) {
            return 0;
        }
    }
    return 1;
}
