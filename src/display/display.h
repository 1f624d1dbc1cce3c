// Display: the screen, the half-scale blit, the two per-frame blit queues and the shared rectangle
// templates. Everything outside display_Blit is in logical 640×480 units; the screen is 320×240.
#pragma once

#include <SDL.h>

constexpr int SCREEN_WIDTH = 320; // real pixels
constexpr int SCREEN_HEIGHT = 240;
constexpr int SCREEN_BPP = 16;
constexpr int LOGICAL_WIDTH = 640; // logical units, twice the real pixels
constexpr int LOGICAL_HEIGHT = 480;

// Each queue holds at most this many records; an insertion into a full queue is dropped and counted
// in fill_dropped_count (the frame loops reset the counts every frame, so play never gets near it).
constexpr int FILL_QUEUE_SIZE = 10000;

struct FillRecord {
    SDL_Surface* surface; // owned by the picture catalogue
    SDL_Rect src;         // logical units
    SDL_Rect dst;         // logical units
};

extern SDL_Surface* GP2Xscreen;

// sdl12-compat's switch that presents every game controller with SDL 2's one layout; a value the user
// has set wins (0 shows joysticks with their own numbering, as SDL 2 sees them). display_InitSDL sets
// it before SDL starts; the input layer reads it when it opens the pads.
constexpr const char* CONTROLLER_VARIABLE = "SDL12COMPAT_USE_GAME_CONTROLLERS";

extern FillRecord fill_queue[FILL_QUEUE_SIZE];
extern int fill_count;
extern int fill_added_since_mark;
extern FillRecord back_fill_queue[FILL_QUEUE_SIZE];
extern int back_fill_count;
extern int fill_dropped_count;

// Test seam: 0 skips the SDL_UpdateRect of display_UpdateScreen (long headless soak runs).
extern int display_present;

// How the screen is shown on a desktop: full screen, scaled to fit and centred, or in a window of an
// integer scale. display_scaled_window is 1 when the screen is drawn scaled into a desktop window
// (sdl12-compat), 0 on the handheld and under the tests' dummy driver.
extern int display_fullscreen;
extern int display_window_scale;
extern int display_desktop_width, display_desktop_height;
extern int display_scaled_window;
// 0 when nothing can make the window full screen (an X server without a window manager that does it):
// the game then shows a window of the largest whole scale, and the switch does nothing.
extern int display_full_screen_possible;

// Opens SDL (its joystick subsystem too) and the screen: full screen, or in a window when ZORBIX_WINDOW
// asks for one. The pads are opened by the input layer after it.
SDL_Surface* display_InitSDL();

// 1 on sdl12-compat, the SDL 1.2 of a desktop, rather than the handheld's own SDL 1.2.
int display_IsCompat();

// Switches between full screen and the window, keeping the picture on the screen; called by the
// input layer on Alt+Enter or F11.
void display_ToggleFullScreen();

// Reads a value of SDL12COMPAT_WINDOW_SCALING (null when unset) into *scaling, the window's scale; a
// value below 1 gives 1. Returns false, leaving *scaling alone, when there is no value or it is no
// scale a window could have: not a finite number, or a window wider than SDL 1.2's coordinates reach
// (nan, inf, 1e30). Called once by display_InitSDL; such a value then counts as unset.
bool display_ReadWindowScaling(const char* value, float* scaling);

// The largest integer scale at which the screen fits in a window on a desktop of this size, 1 at least;
// framed, room is left for the window's title bar and the desktop's panels.
int display_LargestWindowScale(int desktop_width, int desktop_height, bool framed);

// Where the screen lies in a window of the given size: its scale and the black bars above or beside it.
struct DisplayPlacement {
    float scale;
    int left;
    int top;
};
DisplayPlacement display_PlaceScreen(int window_width, int window_height);

// The window pixel at the middle of a screen pixel: sdl12-compat's mouse warps take window pixels,
// while the mouse position it reports is in screen pixels.
void display_ScreenToWindow(int x, int y, int* window_x, int* window_y);
// The real-screen rectangle of a logical one: x/2 and y/2 truncated toward zero, w/2 and h/2 floored.
SDL_Rect display_HalveRect(const SDL_Rect& rect);

// Where, in a picture blitted with its top-left at the logical point `origin`, lies the piece that
// covers the logical point `point` of the screen. Every blit halves its rectangles, so the piece is
// found from the halved positions: the plain difference point − origin would take a patch one pixel
// beside its place whenever the picture stands at an odd point and the patch at an even one (the
// play-area backgrounds stand at (field_left − 5, 35)).
int display_PieceUnder(int point, int origin);
// Blits a picture with its rectangles halved. Small opaque or colour-keyed pictures in the screen's
// format are copied directly, and half-transparent ones blended directly onto a 16-bit surface, exactly
// as SDL would draw them; display_direct_blits = 0 (a test seam) sends every blit through SDL.
extern int display_direct_blits;
int display_Blit(SDL_Surface* source, const SDL_Rect* source_rect, SDL_Surface* destination,
                 const SDL_Rect* destination_rect);
// Whether display_Blit copies this source onto this destination itself: a 16-bit source in the
// destination's format, opaque or colour-keyed, neither needing a lock (and the seam on).
bool display_CopiesDirectly(const SDL_Surface* source, const SDL_Surface* destination);
// The same with rectangles already halved (real pixels), which SDL may clip in place.
int display_BlitHalved(SDL_Surface* source, SDL_Rect* source_half, SDL_Surface* destination,
                       SDL_Rect* destination_half);
void display_UpdateScreen();
void display_AddFill(SDL_Surface* surface, const SDL_Rect* source_rect, const SDL_Rect* destination_rect);
void display_AddBackFill(SDL_Surface* surface, const SDL_Rect* source_rect, const SDL_Rect* destination_rect);
void display_DrawFill(int index);
void display_DrawBackFill(int index);
void display_SetFillMark();
void display_DropFillsSinceMark();
// Empties the fill and back-fill queues and sets a fresh mark: a frame or a menu pass starts afresh.
void display_ClearQueues();
// Empties the back-fill queue only (the first frame of a battle draws the fills its start queued).
void display_ClearBackQueue();

// Gives the rectangle templates their start-up sizes; called once after the pictures are loaded.
void display_SetTemplateSizes();

// Shared rectangle templates (logical units). Sizes are fixed at start-up; users set positions.
extern SDL_Rect bubble_src_rect, bubble_dst_rect;
extern SDL_Rect patch_src_rect, patch_dst_rect;
extern SDL_Rect court_bg_src_rect, court_bg_dst_rect;
extern SDL_Rect long_bg_src_rect, long_bg_dst_rect;
extern SDL_Rect rond_angle_src_rect, rond_angle_dst_rect, rond_angle_full_rect, rond_angle_pos_rect;
extern SDL_Rect offset_court_src_rect, offset_court_dst_rect;
extern SDL_Rect offset_long_src_rect, offset_long_dst_rect;
extern SDL_Rect offset_court_full_rect, offset_court_pos_rect;
extern SDL_Rect offset_long_full_rect, offset_long_pos_rect;
extern SDL_Rect pix_patch_src_rect, pix_patch_dst_rect;
extern SDL_Rect pix_src_rect, pix_dst_rect;
extern SDL_Rect malus1_src_rect, malus1_dst_rect, malus2_src_rect, malus2_dst_rect;
extern SDL_Rect malus1_erase_rect, malus2_erase_rect;
extern SDL_Rect button_src_rect, button_dst_rect;
extern SDL_Rect text_erase_rect, glyph_erase_rect;
extern SDL_Rect ip_fond_src_rect, ip_fond_dst_rect, ip_glyph_src_rect, ip_glyph_dst_rect;
extern SDL_Rect full_screen_rect;
extern SDL_Rect glyph16_src_rect, glyph16_dst_rect, glyph32_src_rect, glyph32_dst_rect;
extern SDL_Rect glyph64_src_rect, glyph64_dst_rect;
extern SDL_Rect wave_erase_rect;

// Filled before each battle (by the duel layout or the level loader), used by the battle's drawing.
extern SDL_Rect battle_bg_src_rect, battle_bg_dst_rect;
extern SDL_Rect battle_offset_src_rect, battle_offset_dst_rect;
extern FillRecord battle_offset_record;
