// Video set-up, the half-scale blit, the two per-frame blit queues and the shared rectangle templates.
#include "display/display.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dlfcn.h>
#include <unistd.h>

#include "base/sys.h"
#include "display/blend.h"
#include "display/chargement.h"
#include "display/guide.h"
#include "display/text.h"

constexpr const char* WINDOW_CAPTION = "Zorbix 0.9.1";
// sdl12-compat's switch that ties the screen update to the display's refresh (on a desktop the update
// otherwise tears); a value the user has set in the environment wins.
constexpr const char* VSYNC_VARIABLE = "SDL12COMPAT_SYNC_TO_VBLANK";
// sdl12-compat scales the 320×240 screen up to the window linearly, which blurs every pixel; nearest
// keeps them crisp. A method the user has chosen wins.
constexpr const char* SCALE_METHOD_VARIABLE = "SDL12COMPAT_SCALE_METHOD";
// sdl12-compat opens a window this many times the screen's size; set to the window scale chosen here
// unless the user has chosen one a window can have.
constexpr const char* WINDOW_SCALING_VARIABLE = "SDL12COMPAT_WINDOW_SCALING";
// The largest window scale taken from it: a window SDL 1.2 can still address, at most 32767 pixels wide.
constexpr double MAX_WINDOW_SCALING = static_cast<double>(INT16_MAX) / SCREEN_WIDTH;
// Set (to 1, or to a scale of 2 or more) to start in a window rather than full screen.
constexpr const char* WINDOW_VARIABLE = "ZORBIX_WINDOW";
// Room left on the desktop around a window for its title bar and the desktop's panels.
constexpr int WINDOW_FRAME_ALLOWANCE = 64;
// sdl12-compat reports version 1.2.50 and up; the SDL 1.2 of the handheld draws the screen unscaled.
constexpr int COMPAT_FIRST_PATCH = 50;

SDL_Surface* GP2Xscreen = nullptr;

int display_fullscreen = 1;
int display_window_scale = 1;
int display_desktop_width = SCREEN_WIDTH;
int display_desktop_height = SCREEN_HEIGHT;
int display_scaled_window = 0;
int display_full_screen_possible = 1;

// A copy of the screen taken before a change of video mode, which may give the screen new pixels:
// the game draws incrementally and must find its picture whole afterwards.
static SDL_Surface* screen_copy = nullptr;
// The window's scale as sdl12-compat reads it (the user may have set a fractional one).
static float window_scaling = 1.0F;

FillRecord fill_queue[FILL_QUEUE_SIZE];
int fill_count = 0;
int fill_added_since_mark = 0;
FillRecord back_fill_queue[FILL_QUEUE_SIZE];
int back_fill_count = 0;
int fill_dropped_count = 0;

int display_present = 1;

SDL_Rect bubble_src_rect, bubble_dst_rect;
SDL_Rect patch_src_rect, patch_dst_rect;
SDL_Rect court_bg_src_rect, court_bg_dst_rect;
SDL_Rect long_bg_src_rect, long_bg_dst_rect;
SDL_Rect rond_angle_src_rect, rond_angle_dst_rect, rond_angle_full_rect, rond_angle_pos_rect;
SDL_Rect offset_court_src_rect, offset_court_dst_rect;
SDL_Rect offset_long_src_rect, offset_long_dst_rect;
SDL_Rect offset_court_full_rect, offset_court_pos_rect;
SDL_Rect offset_long_full_rect, offset_long_pos_rect;
SDL_Rect pix_patch_src_rect, pix_patch_dst_rect;
SDL_Rect pix_src_rect, pix_dst_rect;
SDL_Rect malus1_src_rect, malus1_dst_rect, malus2_src_rect, malus2_dst_rect;
SDL_Rect malus1_erase_rect, malus2_erase_rect;
SDL_Rect button_src_rect, button_dst_rect;
SDL_Rect text_erase_rect, glyph_erase_rect;
SDL_Rect ip_fond_src_rect, ip_fond_dst_rect, ip_glyph_src_rect, ip_glyph_dst_rect;
SDL_Rect full_screen_rect;
SDL_Rect glyph16_src_rect, glyph16_dst_rect, glyph32_src_rect, glyph32_dst_rect;
SDL_Rect glyph64_src_rect, glyph64_dst_rect;
SDL_Rect wave_erase_rect;

SDL_Rect battle_bg_src_rect, battle_bg_dst_rect;
SDL_Rect battle_offset_src_rect, battle_offset_dst_rect;
FillRecord battle_offset_record;

// ---- Video set-up ----

int display_LargestWindowScale(int desktop_width, int desktop_height, bool framed)
{
    int scale_x = desktop_width / SCREEN_WIDTH;
    int scale_y = (desktop_height - (framed ? WINDOW_FRAME_ALLOWANCE : 0)) / SCREEN_HEIGHT;
    int scale = scale_x < scale_y ? scale_x : scale_y;
    return scale < 1 ? 1 : scale;
}

bool display_ReadWindowScaling(const char* value, float* scaling)
{
    if (value == nullptr) {
        return false;
    }
    const double asked = std::strtod(value, nullptr); // read as sdl12-compat reads it: text gives 0
    if (!std::isfinite(asked) || asked > MAX_WINDOW_SCALING) {
        return false; // nan, inf, 1e30: no window; a float or int made of it would be undefined
    }
    *scaling = asked < 1.0 ? 1.0F : static_cast<float>(asked);
    return true;
}

// What ZORBIX_WINDOW asks for: full screen when unset, empty or 0; a window of that scale (at most
// `largest`) when a number of 2 or more; any other value, 1 included, a window of the largest scale.
static void ReadWindowVariable(int largest)
{
    const char* value = std::getenv(WINDOW_VARIABLE);
    if (value == nullptr || value[0] == '\0' || std::strcmp(value, "0") == 0) {
        display_fullscreen = 1;
        display_window_scale = largest;
        return;
    }
    char* end = nullptr;
    long scale = std::strtol(value, &end, 10);
    display_fullscreen = 0;
    display_window_scale =
        (*end == '\0' && scale >= 2 && scale <= largest) ? static_cast<int>(scale) : largest;
}

int display_IsCompat()
{
    const SDL_version* version = SDL_Linked_Version();
    return version->major == 1 && version->minor == 2 && version->patch >= COMPAT_FIRST_PATCH;
}

// Where the window manager is: on sdl12-compat the screen is drawn scaled into a window of the desktop
// (full screen) or of the chosen scale, while the SDL 1.2 of the handheld, and the dummy and offscreen
// drivers of the tests, have no scaled window.
static int ScreenIsScaled()
{
    char driver[32] = "";
    SDL_VideoDriverName(driver, sizeof driver);
    return display_IsCompat() && std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0;
}

// ---- The window manager of an X server ----

// Who can make the window full screen on X, where that is the window manager's doing: SDL 2 asks it
// and, with no window manager to answer (a kiosk, a bare xinit session), scales the picture for the
// whole screen while the window keeps its size, which shows a corner of the picture.
enum FullScreenSupport {
    FULL_SCREEN_BY_WINDOW_MANAGER, // or no X at all: the handheld, Wayland, the tests' dummy driver
    WINDOW_MANAGER_WITHOUT_FULL_SCREEN,
    NO_WINDOW_MANAGER,
};

// The few libX11 calls the question needs, with X's own types reduced to what they are on the wire:
// XIDs and atoms are unsigned longs, a Bool an int. libX11 is opened at run time (SDL 2 itself loads it
// that way), so that the game neither links it nor needs it where there is no X.
using XDisplay = void;
using XOpenDisplayCall = XDisplay* (*)(const char*);
using XCloseDisplayCall = int (*)(XDisplay*);
using XDefaultRootWindowCall = unsigned long (*)(XDisplay*);
using XInternAtomCall = unsigned long (*)(XDisplay*, const char*, int);
using XGetWindowPropertyCall = int (*)(XDisplay*, unsigned long, unsigned long, long, long, int,
                                       unsigned long, unsigned long*, int*, unsigned long*, unsigned long*,
                                       unsigned char**);
using XFreeCall = int (*)(void*);
using XErrorHandlerCall = int (*)(XDisplay*, void*);
using XSetErrorHandlerCall = XErrorHandlerCall (*)(XErrorHandlerCall);
using XSyncCall = int (*)(XDisplay*, int);

constexpr unsigned long X_ATOM_TYPE = 4;    // XA_ATOM
constexpr unsigned long X_WINDOW_TYPE = 33; // XA_WINDOW
constexpr long X_PROPERTY_LONGS = 1024;     // read at most this many values of a property

struct XCalls {
    XGetWindowPropertyCall get_property;
    XFreeCall free;
};

// Set by IgnoreXError: the window named by a stale property no longer exists.
static int x_error_seen = 0;

static int IgnoreXError(XDisplay*, void*)
{
    x_error_seen = 1;
    return 0;
}

// The values of a property of 32-bit items (atoms, windows) of `window`, at most `capacity` of them;
// returns how many were read, 0 when the property is missing or of another type.
static int ReadXProperty(const XCalls& x, XDisplay* display, unsigned long window, unsigned long property,
                         unsigned long type, unsigned long* values, int capacity)
{
    unsigned long actual_type = 0;
    int actual_format = 0;
    unsigned long count = 0;
    unsigned long bytes_after = 0;
    unsigned char* data = nullptr;
    if (x.get_property(display, window, property, 0, capacity, 0, type, &actual_type, &actual_format, &count,
                       &bytes_after, &data) != 0) {
        return 0;
    }
    int read = 0;
    if (data != nullptr && actual_type == type && actual_format == 32) {
        // Xlib hands 32-bit items over as longs.
        const unsigned long* items = reinterpret_cast<const unsigned long*>(data);
        for (; read < static_cast<int>(count) && read < capacity; read++) {
            values[read] = items[read];
        }
    }
    if (data != nullptr) {
        x.free(data);
    }
    return read;
}

using XIOErrorHandlerCall = int (*)(XDisplay*);
using XSetIOErrorHandlerCall = XIOErrorHandlerCall (*)(XIOErrorHandlerCall);

// Xlib's own answer to a lost X server is exit(1), whose handlers then talk to the dead server: SDL's
// renderer tears down its OpenGL context there, which waits for ever or fails an assertion and aborts.
// The game ends at once instead, through MyAtExit alone, with the same status.
static int EndOnLostDisplay(XDisplay*)
{
    static const char message[] = "display.c: la connexion au serveur X est perdue\n";
    const ssize_t written = write(STDERR_FILENO, message, sizeof message - 1);
    (void)written;
    MyAtExit();
    _exit(1);
}

// Installed once, with SDL's x11 driver running; libX11 stays loaded for the handler's sake.
static void HandleLostDisplay()
{
    void* library = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        return;
    }
    auto set_io_error_handler =
        reinterpret_cast<XSetIOErrorHandlerCall>(dlsym(library, "XSetIOErrorHandler"));
    if (set_io_error_handler != nullptr) {
        set_io_error_handler(EndOnLostDisplay);
    }
}

// Asks the X server, as the window manager's own specification (EWMH) says: a running window manager
// names its check window on the root window and again on that window itself (a stale name left by one
// that has gone fails the second reading), and lists _NET_WM_STATE_FULLSCREEN among what it supports.
// Called once by display_InitSDL, with SDL's x11 driver running.
static FullScreenSupport AskXServer()
{
    void* library = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        return FULL_SCREEN_BY_WINDOW_MANAGER; // no answer: ask for full screen as ever
    }
    auto open_display = reinterpret_cast<XOpenDisplayCall>(dlsym(library, "XOpenDisplay"));
    auto close_display = reinterpret_cast<XCloseDisplayCall>(dlsym(library, "XCloseDisplay"));
    auto root_window = reinterpret_cast<XDefaultRootWindowCall>(dlsym(library, "XDefaultRootWindow"));
    auto intern_atom = reinterpret_cast<XInternAtomCall>(dlsym(library, "XInternAtom"));
    auto set_error_handler = reinterpret_cast<XSetErrorHandlerCall>(dlsym(library, "XSetErrorHandler"));
    auto sync = reinterpret_cast<XSyncCall>(dlsym(library, "XSync"));
    XCalls x = {reinterpret_cast<XGetWindowPropertyCall>(dlsym(library, "XGetWindowProperty")),
                reinterpret_cast<XFreeCall>(dlsym(library, "XFree"))};
    XDisplay* display = nullptr;
    if (open_display == nullptr || close_display == nullptr || root_window == nullptr ||
        intern_atom == nullptr || set_error_handler == nullptr || sync == nullptr ||
        x.get_property == nullptr || x.free == nullptr || (display = open_display(nullptr)) == nullptr) {
        dlclose(library);
        return FULL_SCREEN_BY_WINDOW_MANAGER;
    }

    const unsigned long root = root_window(display);
    const unsigned long check = intern_atom(display, "_NET_SUPPORTING_WM_CHECK", 0);
    unsigned long named = 0;
    unsigned long named_again = 0;
    FullScreenSupport support = NO_WINDOW_MANAGER;
    if (ReadXProperty(x, display, root, check, X_WINDOW_TYPE, &named, 1) == 1) {
        x_error_seen = 0;
        XErrorHandlerCall previous = set_error_handler(IgnoreXError);
        const int read = ReadXProperty(x, display, named, check, X_WINDOW_TYPE, &named_again, 1);
        sync(display, 0);
        set_error_handler(previous);
        if (read == 1 && !x_error_seen && named_again == named) {
            support = WINDOW_MANAGER_WITHOUT_FULL_SCREEN;
        }
    }
    if (support == WINDOW_MANAGER_WITHOUT_FULL_SCREEN) {
        const unsigned long full_screen = intern_atom(display, "_NET_WM_STATE_FULLSCREEN", 0);
        static unsigned long supported[X_PROPERTY_LONGS];
        const int count = ReadXProperty(x, display, root, intern_atom(display, "_NET_SUPPORTED", 0),
                                        X_ATOM_TYPE, supported, X_PROPERTY_LONGS);
        for (int i = 0; i < count; i++) {
            if (supported[i] == full_screen) {
                support = FULL_SCREEN_BY_WINDOW_MANAGER;
            }
        }
    }
    close_display(display);
    dlclose(library);
    return support;
}

static SDL_Surface* SetMode(int fullscreen)
{
    return SDL_SetVideoMode(SCREEN_WIDTH, SCREEN_HEIGHT, SCREEN_BPP, fullscreen ? SDL_FULLSCREEN : 0);
}

// Called once by frame_StartUp before anything else; every failure here ends the program.
SDL_Surface* display_InitSDL()
{
    setenv(VSYNC_VARIABLE, "1", 0);
    setenv(SCALE_METHOD_VARIABLE, "nearest", 0);
    setenv(CONTROLLER_VARIABLE, "1", 0);

    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK) < 0) {
        sys_Fatal("Dans le fichier display.c (fonction SDL_Init()): Impossible d'initialiser le mode "
                  "vid\xe9o de SDL. Raison: %s\n",
                  SDL_GetError());
    }

    // Exit handlers run in reverse order: MyAtExit first, SDL_Quit last.
    std::atexit(SDL_Quit);
    std::atexit(MyAtExit);

    // Before the first video mode, the current mode is the desktop's.
    const SDL_VideoInfo* desktop = SDL_GetVideoInfo();
    if (desktop != nullptr && desktop->current_w > 0 && desktop->current_h > 0) {
        display_desktop_width = desktop->current_w;
        display_desktop_height = desktop->current_h;
    }
    char driver[32] = "";
    SDL_VideoDriverName(driver, sizeof driver);
    const FullScreenSupport support = (display_IsCompat() && std::strcmp(driver, "x11") == 0)
                                          ? AskXServer()
                                          : FULL_SCREEN_BY_WINDOW_MANAGER;
    if (std::strcmp(driver, "x11") == 0) {
        HandleLostDisplay();
    }
    display_full_screen_possible = support == FULL_SCREEN_BY_WINDOW_MANAGER;
    // Without a window manager no frame surrounds the window: the whole screen is the window's.
    ReadWindowVariable(display_LargestWindowScale(display_desktop_width, display_desktop_height,
                                                  support != NO_WINDOW_MANAGER));
    if (!display_full_screen_possible) {
        // The window stands in for full screen: SDL centres it on the screen.
        display_fullscreen = 0;
        std::printf("No window manager makes windows full screen here: a window of scale %d\n",
                    display_window_scale);
    }
    window_scaling = static_cast<float>(display_window_scale);
    if (!display_ReadWindowScaling(std::getenv(WINDOW_SCALING_VARIABLE), &window_scaling)) {
        // Unset, or no scale a window could have: sdl12-compat is given the game's own, so that both
        // read the same scale.
        char scaling[16];
        std::snprintf(scaling, sizeof scaling, "%d", display_window_scale);
        setenv(WINDOW_SCALING_VARIABLE, scaling, 1);
    }
    display_window_scale = static_cast<int>(window_scaling);

    // The window is opened first and made full screen after: sdl12-compat keeps the window's size for
    // the way back, so that Alt+Enter later gives the scaled window, centred, with the same pixels.
    std::puts("Calling GP2Xscreen=SDL_SetVideoMode()");
    GP2Xscreen = SetMode(0);
    if (GP2Xscreen != nullptr && display_fullscreen && SDL_WM_ToggleFullScreen(GP2Xscreen) == 0) {
        GP2Xscreen = SetMode(1);
    }
    if (GP2Xscreen == nullptr) {
        sys_Fatal("display.c SDL_SetVideoMode() failed. Reason: %s\n", SDL_GetError());
    }
    display_scaled_window = ScreenIsScaled();
    screen_copy =
        SDL_CreateRGBSurface(SDL_SWSURFACE, SCREEN_WIDTH, SCREEN_HEIGHT, GP2Xscreen->format->BitsPerPixel,
                             GP2Xscreen->format->Rmask, GP2Xscreen->format->Gmask, GP2Xscreen->format->Bmask,
                             GP2Xscreen->format->Amask);
    if (screen_copy == nullptr) {
        sys_Fatal("display.c SDL_CreateRGBSurface() failed. Reason: %s\n", SDL_GetError());
    }
    std::puts("screen and GP2Xscreen all set up\nCalling SDL_WM_SetCaption");
    SDL_WM_SetCaption(WINDOW_CAPTION, WINDOW_CAPTION);
    std::puts("calling SDL_EnableUNICODE");
    SDL_EnableUNICODE(1);
    std::puts("returing from display_InitSDL");
    return GP2Xscreen;
}

void display_ToggleFullScreen()
{
    if (!display_full_screen_possible) {
        // The window is all there is: nothing would make it full screen, nor give the space back.
        std::puts("display_ToggleFullScreen: no window manager, the window stays");
        return;
    }
    int fullscreen = !display_fullscreen;
    SDL_BlitSurface(GP2Xscreen, nullptr, screen_copy, nullptr);
    if (SDL_WM_ToggleFullScreen(GP2Xscreen) == 0) {
        SDL_Surface* screen = SetMode(fullscreen);
        if (screen == nullptr) {
            // The old mode stays, when it can be had back.
            screen = SetMode(display_fullscreen);
            fullscreen = display_fullscreen;
        }
        if (screen == nullptr) {
            sys_Fatal("display.c SDL_SetVideoMode() failed. Reason: %s\n", SDL_GetError());
        }
        GP2Xscreen = screen;
        SDL_BlitSurface(screen_copy, nullptr, GP2Xscreen, nullptr);
    }
    display_fullscreen = fullscreen;
    SDL_UpdateRect(GP2Xscreen, 0, 0, 0, 0);
}

DisplayPlacement display_PlaceScreen(int window_width, int window_height)
{
    // The same arithmetic as SDL 2's logical size, which sdl12-compat uses: the largest scale that
    // fits, in single precision, and the picture centred along the other axis.
    DisplayPlacement placement = {1.0F, 0, 0};
    if (window_width <= 0 || window_height <= 0) {
        return placement;
    }
    float scale_x = static_cast<float>(window_width) / SCREEN_WIDTH;
    float scale_y = static_cast<float>(window_height) / SCREEN_HEIGHT;
    if (scale_x <= scale_y) {
        placement.scale = scale_x;
        placement.top = (window_height - static_cast<int>(SCREEN_HEIGHT * scale_x)) / 2;
    } else {
        placement.scale = scale_y;
        placement.left = (window_width - static_cast<int>(SCREEN_WIDTH * scale_y)) / 2;
    }
    return placement;
}

// The window pixels that SDL reads back as screen pixel `pixel` (window / scale, truncated) run from
// ceil(pixel × scale) to ceil((pixel + 1) × scale) − 1; the middle one is the safest aim.
static int MiddleOfPixel(int pixel, float scale)
{
    int first = static_cast<int>(std::ceil(static_cast<float>(pixel) * scale));
    int last = static_cast<int>(std::ceil(static_cast<float>(pixel + 1) * scale)) - 1;
    return last > first ? (first + last) / 2 : first;
}

void display_ScreenToWindow(int x, int y, int* window_x, int* window_y)
{
    if (!display_scaled_window) {
        *window_x = x;
        *window_y = y;
        return;
    }
    int width = display_fullscreen ? display_desktop_width
                                   : static_cast<int>(static_cast<float>(SCREEN_WIDTH) * window_scaling);
    int height = display_fullscreen ? display_desktop_height
                                    : static_cast<int>(static_cast<float>(SCREEN_HEIGHT) * window_scaling);
    DisplayPlacement placement = display_PlaceScreen(width, height);
    *window_x = placement.left + MiddleOfPixel(x, placement.scale);
    *window_y = placement.top + MiddleOfPixel(y, placement.scale);
}

// ---- Half-scale blit ----

SDL_Rect display_HalveRect(const SDL_Rect& rect)
{
    SDL_Rect half;
    half.x = static_cast<Sint16>(rect.x / 2); // signed division truncates toward zero: −3 → −1
    half.y = static_cast<Sint16>(rect.y / 2);
    half.w = static_cast<Uint16>(rect.w / 2);
    half.h = static_cast<Uint16>(rect.h / 2);
    return half;
}

int display_PieceUnder(int point, int origin)
{
    return 2 * (point / 2) - 2 * (origin / 2);
}

int display_direct_blits = 1;

// Whether the direct copy below draws a blit exactly as SDL would: a 16-bit source in the destination's
// own format, opaque or colour-keyed, without alpha, neither surface run-length encoded nor needing a
// lock, and not the same surface. Everything else goes through SDL.
static bool CanCopyDirectly(const SDL_Surface* source, const SDL_Surface* destination)
{
    const SDL_PixelFormat* from = source->format;
    const SDL_PixelFormat* to = destination->format;
    return source != destination && from->BytesPerPixel == 2 && to->BytesPerPixel == 2 &&
           from->Rmask == to->Rmask && from->Gmask == to->Gmask && from->Bmask == to->Bmask &&
           from->Amask == 0 && to->Amask == 0 && (source->flags & SDL_SRCALPHA) == 0 &&
           !SDL_MUSTLOCK(source) && !SDL_MUSTLOCK(destination) && source->pixels != nullptr &&
           destination->pixels != nullptr;
}

// Whether the direct blend below draws a blit exactly as SDL would: a half-transparent picture as
// SDL_DisplayFormatAlpha leaves it (32-bit, alpha in the top byte, no colour key, opaque as a whole)
// onto a 16-bit 5-6-5 surface, neither run-length encoded nor needing a lock.
static bool CanBlendDirectly(const SDL_Surface* source, const SDL_Surface* destination)
{
    const SDL_PixelFormat* from = source->format;
    const SDL_PixelFormat* to = destination->format;
    return source != destination && from->BytesPerPixel == 4 && to->BytesPerPixel == 2 &&
           from->Amask == 0xff000000 && from->Rmask == 0xff0000 && from->Gmask == 0xff00 &&
           from->Bmask == 0xff && to->Rmask == 0xf800 && to->Gmask == 0x7e0 && to->Bmask == 0x1f &&
           to->Amask == 0 && (source->flags & SDL_SRCALPHA) != 0 && (source->flags & SDL_SRCCOLORKEY) == 0 &&
           from->alpha == 255 && !SDL_MUSTLOCK(source) && !SDL_MUSTLOCK(destination) &&
           source->pixels != nullptr && destination->pixels != nullptr;
}

// A blit's rectangles after SDL's own clipping (the source rectangle to the source, then the destination
// to its clip rectangle), in pixels; w or h is 0 or less when nothing is left to draw.
struct ClippedBlit {
    int source_x;
    int source_y;
    int x;
    int y;
    int w;
    int h;
};

static ClippedBlit ClipBlit(const SDL_Surface* source, const SDL_Rect* source_rect,
                            const SDL_Surface* destination, const SDL_Rect* destination_rect)
{
    int source_x = 0;
    int source_y = 0;
    int w = source->w;
    int h = source->h;
    int x = destination_rect != nullptr ? destination_rect->x : 0;
    int y = destination_rect != nullptr ? destination_rect->y : 0;
    if (source_rect != nullptr) {
        source_x = source_rect->x;
        source_y = source_rect->y;
        w = source_rect->w;
        h = source_rect->h;
        if (source_x < 0) {
            w += source_x;
            x -= source_x;
            source_x = 0;
        }
        if (source_y < 0) {
            h += source_y;
            y -= source_y;
            source_y = 0;
        }
        w = std::min(w, source->w - source_x);
        h = std::min(h, source->h - source_y);
    }
    const SDL_Rect& clip = destination->clip_rect;
    if (clip.x - x > 0) {
        w -= clip.x - x;
        source_x += clip.x - x;
        x = clip.x;
    }
    w -= std::max(0, x + w - clip.x - clip.w);
    if (clip.y - y > 0) {
        h -= clip.y - y;
        source_y += clip.y - y;
        y = clip.y;
    }
    h -= std::max(0, y + h - clip.y - clip.h);
    return {source_x, source_y, x, y, w, h};
}

// A copy of the clipped rows; a colour-keyed source leaves the destination where it holds the key.
// Small pictures (the aim guide's dots, the patches of background behind them) cost SDL several hundred
// instructions a blit before the first pixel; this costs a few dozen.
static void CopyDirectly(const SDL_Surface* source, const SDL_Rect* source_rect, SDL_Surface* destination,
                         const SDL_Rect* destination_rect)
{
    const ClippedBlit blit = ClipBlit(source, source_rect, destination, destination_rect);
    const int w = blit.w;
    const int h = blit.h;
    if (w <= 0 || h <= 0) {
        return;
    }
    const auto* from =
        static_cast<const Uint8*>(source->pixels) + blit.source_y * source->pitch + 2 * blit.source_x;
    auto* to = static_cast<Uint8*>(destination->pixels) + blit.y * destination->pitch + 2 * blit.x;
    if ((source->flags & SDL_SRCCOLORKEY) == 0) {
        for (int row = 0; row < h; row++, from += source->pitch, to += destination->pitch) {
            std::memcpy(to, from, static_cast<size_t>(2 * w));
        }
        return;
    }
    const auto key = static_cast<Uint16>(source->format->colorkey);
    for (int row = 0; row < h; row++, from += source->pitch, to += destination->pitch) {
        const auto* from_pixel = reinterpret_cast<const Uint16*>(from);
        auto* to_pixel = reinterpret_cast<Uint16*>(to);
        for (int column = 0; column < w; column++) {
            if (from_pixel[column] != key) {
                to_pixel[column] = from_pixel[column];
            }
        }
    }
}

// The half-transparent pictures (the bubbles, the fonts, the mascot) blended as SDL blends them onto
// the 16-bit screen: alpha cut to 5 bits, a transparent pixel skipped, an opaque one copied, any other
// blended in all three channels at once, spread out as green-0-red-0-blue (each channel then has room
// for the product) and divided by 32. SDL reaches the same loop some 800 instructions into a blit.
static void BlendDirectly(const SDL_Surface* source, const SDL_Rect* source_rect, SDL_Surface* destination,
                          const SDL_Rect* destination_rect)
{
    const ClippedBlit blit = ClipBlit(source, source_rect, destination, destination_rect);
    if (blit.w <= 0 || blit.h <= 0) {
        return;
    }
    if (blend_Draw(source, blit.source_x, blit.source_y, blit.w, blit.h, destination, blit.x, blit.y)) {
        return; // a picture prepared at load time, drawn from its runs
    }
    const auto* from =
        static_cast<const Uint8*>(source->pixels) + blit.source_y * source->pitch + 4 * blit.source_x;
    auto* to = static_cast<Uint8*>(destination->pixels) + blit.y * destination->pitch + 2 * blit.x;
    for (int row = 0; row < blit.h; row++, from += source->pitch, to += destination->pitch) {
        const auto* from_pixel = reinterpret_cast<const Uint32*>(from);
        auto* to_pixel = reinterpret_cast<Uint16*>(to);
        for (int column = 0; column < blit.w; column++) {
            const Uint32 s = from_pixel[column];
            const Uint32 alpha = s >> 27;
            if (alpha == 0) {
                continue;
            }
            to_pixel[column] =
                alpha == 31 ? blend_ScreenColour(s) : blend_Mix(to_pixel[column], blend_Spread(s), alpha);
        }
    }
}

bool display_CopiesDirectly(const SDL_Surface* source, const SDL_Surface* destination)
{
    return display_direct_blits && source != nullptr && destination != nullptr &&
           CanCopyDirectly(source, destination);
}

int display_BlitHalved(SDL_Surface* source, SDL_Rect* source_half, SDL_Surface* destination,
                       SDL_Rect* destination_half)
{
    if (display_CopiesDirectly(source, destination)) {
        CopyDirectly(source, source_half, destination, destination_half);
        return 0;
    }
    if (display_direct_blits && source != nullptr && destination != nullptr &&
        CanBlendDirectly(source, destination)) {
        BlendDirectly(source, source_half, destination, destination_half);
        return 0;
    }
    return SDL_BlitSurface(source, source_half, destination, destination_half);
}

int display_Blit(SDL_Surface* source, const SDL_Rect* source_rect, SDL_Surface* destination,
                 const SDL_Rect* destination_rect)
{
    // SDL_BlitSurface writes the clipped rectangle back into its destination argument: it gets copies.
    SDL_Rect source_half;
    SDL_Rect destination_half;
    if (source_rect != nullptr) {
        source_half = display_HalveRect(*source_rect);
    }
    if (destination_rect != nullptr) {
        destination_half = display_HalveRect(*destination_rect);
    }
    if (destination == GP2Xscreen && destination != nullptr && source != nullptr) {
        // The aim guide's dots know what has been drawn over them.
        guide_NoteDrawn(destination_rect != nullptr ? destination_half.x : 0,
                        destination_rect != nullptr ? destination_half.y : 0,
                        source_rect != nullptr ? source_half.w : source->w,
                        source_rect != nullptr ? source_half.h : source->h);
    }
    return display_BlitHalved(source, source_rect != nullptr ? &source_half : nullptr, destination,
                              destination_rect != nullptr ? &destination_half : nullptr);
}

void display_UpdateScreen()
{
    if (display_present) {
        SDL_UpdateRect(GP2Xscreen, 0, 0, 0, 0);
    }
}

// ---- Blit queues ----

// Each queue has an index of the records it holds, so that the duplicate test costs the same however
// many records a frame queues: an open-addressed table of queue positions, found by a hash of the record.
// A slot is in use when it carries the table's generation, so emptying the table is one increment. A
// position is only a candidate: it counts when it is below the queue's count and the record there is the
// one looked for. The queue may be emptied or cut from outside (the frame loops set its count to 0), which
// leaves the positions past its end in the table, harmless; the table is emptied when the queue is found
// empty, and built again from the queue when such leftovers fill half of it.
constexpr int INDEX_SLOTS = 32768; // a power of two, over three times FILL_QUEUE_SIZE
static_assert((INDEX_SLOTS & (INDEX_SLOTS - 1)) == 0 && INDEX_SLOTS >= 3 * FILL_QUEUE_SIZE);
static_assert(FILL_QUEUE_SIZE <= UINT16_MAX);

struct IndexSlot {
    Uint16 generation; // the slot is in use when this is the table's generation
    Uint16 position;   // in the queue
};

struct QueueIndex {
    IndexSlot slots[INDEX_SLOTS];
    Uint16 generation; // starts at 0, which no slot in use ever carries
    int used;          // slots of this generation
};

static QueueIndex fill_index;
static QueueIndex back_fill_index;

static bool SameRect(const SDL_Rect& a, const SDL_Rect& b)
{
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

static bool SameRecord(const FillRecord& record, const SDL_Surface* surface, const SDL_Rect& source_rect,
                       const SDL_Rect& destination_rect)
{
    return record.surface == surface && SameRect(record.src, source_rect) &&
           SameRect(record.dst, destination_rect);
}

static uint64_t PackRect(const SDL_Rect& rect)
{
    return static_cast<uint64_t>(static_cast<Uint16>(rect.x)) |
           static_cast<uint64_t>(static_cast<Uint16>(rect.y)) << 16 | static_cast<uint64_t>(rect.w) << 32 |
           static_cast<uint64_t>(rect.h) << 48;
}

// The first slot to look at for a record; collisions go on to the following slots.
static int HomeSlot(const SDL_Surface* surface, const SDL_Rect& source_rect, const SDL_Rect& destination_rect)
{
    constexpr uint64_t MULTIPLIER = 0x9E3779B97F4A7C15ULL; // 2^64 over the golden ratio, odd
    uint64_t hash = reinterpret_cast<uintptr_t>(surface);
    hash = (hash ^ PackRect(source_rect)) * MULTIPLIER;
    hash = (hash ^ (hash >> 32) ^ PackRect(destination_rect)) * MULTIPLIER;
    return static_cast<int>(hash >> 49); // the top 15 bits: INDEX_SLOTS slots
}

static void EmptyIndex(QueueIndex* index)
{
    index->generation++;
    if (index->generation == 0) {
        // Slots of a generation 65,536 emptyings ago would count again: empty them for good.
        std::memset(index->slots, 0, sizeof index->slots);
        index->generation = 1;
    }
    index->used = 0;
}

// The slot of the record queued at `position` if it is in the table, or else the free slot where it goes.
static IndexSlot* FindSlot(QueueIndex* index, const FillRecord* queue, int count, const SDL_Surface* surface,
                           const SDL_Rect& source_rect, const SDL_Rect& destination_rect, bool* found)
{
    int slot = HomeSlot(surface, source_rect, destination_rect);
    while (index->slots[slot].generation == index->generation) {
        const int position = index->slots[slot].position;
        if (position < count && SameRecord(queue[position], surface, source_rect, destination_rect)) {
            *found = true;
            return &index->slots[slot];
        }
        slot = (slot + 1) & (INDEX_SLOTS - 1);
    }
    *found = false;
    return &index->slots[slot];
}

static void AddToIndex(QueueIndex* index, const FillRecord* queue, int count, int position)
{
    const FillRecord& record = queue[position];
    bool found = false;
    IndexSlot* slot = FindSlot(index, queue, count, record.surface, record.src, record.dst, &found);
    slot->generation = index->generation;
    slot->position = static_cast<Uint16>(position);
    index->used++;
}

// Appends unless an identical record is queued already; returns whether it appended. A full queue
// drops the record and counts it in fill_dropped_count.
static bool Enqueue(FillRecord* queue, int* count, QueueIndex* index, SDL_Surface* surface,
                    const SDL_Rect* source_rect, const SDL_Rect* destination_rect)
{
    if (*count == 0) {
        EmptyIndex(index);
    } else if (index->generation == 0 || index->used >= INDEX_SLOTS / 2) {
        // Never built, or mostly positions past the end of a queue that was cut: the table again, from
        // the queue.
        EmptyIndex(index);
        for (int i = 0; i < *count; i++) {
            AddToIndex(index, queue, *count, i);
        }
    }
    bool found = false;
    IndexSlot* slot = FindSlot(index, queue, *count, surface, *source_rect, *destination_rect, &found);
    if (found) {
        return false;
    }
    if (*count >= FILL_QUEUE_SIZE) {
        fill_dropped_count++;
        return false;
    }
    queue[*count] = FillRecord{surface, *source_rect, *destination_rect};
    slot->generation = index->generation;
    slot->position = static_cast<Uint16>(*count);
    index->used++;
    (*count)++;
    return true;
}

void display_AddFill(SDL_Surface* surface, const SDL_Rect* source_rect, const SDL_Rect* destination_rect)
{
    if (Enqueue(fill_queue, &fill_count, &fill_index, surface, source_rect, destination_rect)) {
        fill_added_since_mark++;
    }
}

void display_AddBackFill(SDL_Surface* surface, const SDL_Rect* source_rect, const SDL_Rect* destination_rect)
{
    Enqueue(back_fill_queue, &back_fill_count, &back_fill_index, surface, source_rect, destination_rect);
}

static void DrawRecord(const FillRecord& record)
{
    if (guide_IsRecord(record)) {
        guide_DrawRecord(record);
        return;
    }
    display_Blit(record.surface, &record.src, GP2Xscreen, &record.dst);
}

// Called by the frame loops for every queued index, after the back-fill queue.
void display_DrawFill(int index)
{
    if (index >= 0 && index < fill_count) {
        DrawRecord(fill_queue[index]);
    }
}

// Called by the frame loops for every queued index, before the fill queue.
void display_DrawBackFill(int index)
{
    if (index >= 0 && index < back_fill_count) {
        DrawRecord(back_fill_queue[index]);
    }
}

void display_SetFillMark()
{
    fill_added_since_mark = 0;
}

// The drop also sets a fresh mark, so that a second drop removes only what was queued after the first;
// and it never goes below an empty queue (the frame loop may have emptied it since the mark).
void display_DropFillsSinceMark()
{
    fill_count -= fill_added_since_mark;
    if (fill_count < 0) {
        fill_count = 0;
    }
    fill_added_since_mark = 0;
}

void display_ClearQueues()
{
    fill_count = 0;
    back_fill_count = 0;
    fill_added_since_mark = 0;
}

void display_ClearBackQueue()
{
    back_fill_count = 0;
}

// ---- Rectangle templates ----

// Logical size of a picture: twice its pixel size (pictures are stored at half size).
static void SizeOf(SDL_Rect* rect, const SDL_Surface* picture)
{
    rect->w = static_cast<Uint16>(picture != nullptr ? 2 * picture->w : 0);
    rect->h = static_cast<Uint16>(picture != nullptr ? 2 * picture->h : 0);
}

static void SizeFixed(SDL_Rect* rect, int w, int h)
{
    rect->w = static_cast<Uint16>(w);
    rect->h = static_cast<Uint16>(h);
}

static void Place(SDL_Rect* rect, int x, int y)
{
    rect->x = static_cast<Sint16>(x);
    rect->y = static_cast<Sint16>(y);
}

constexpr int BUBBLE_CELL = 32;    // one bubble frame, logical units
constexpr int OFFSET_SOURCE_X = 5; // the ceiling sprites are read from 5 units into the picture
constexpr int PIX_CELL = 75;       // one mascot frame
constexpr int TEXT_ERASE_WIDTH = 320;

static void SizeGlyph(SDL_Rect* rect, int size)
{
    SizeFixed(rect, GLYPH_WIDTHS[size], 2 * GLYPH_WIDTHS[size]);
}

// Called once by frame_StartUp, after the pictures are loaded (picture-sized templates need them).
// Members the drawing code positions before each use are left alone.
void display_SetTemplateSizes()
{
    bubble_src_rect.y = 0;
    SizeFixed(&bubble_src_rect, BUBBLE_CELL, BUBBLE_CELL);
    SizeFixed(&bubble_dst_rect, BUBBLE_CELL, BUBBLE_CELL);
    SizeFixed(&patch_src_rect, BUBBLE_CELL, BUBBLE_CELL);
    SizeFixed(&patch_dst_rect, BUBBLE_CELL, BUBBLE_CELL);

    Place(&court_bg_src_rect, 0, 0);
    SizeOf(&court_bg_src_rect, bg_playable_1p_court);
    SizeOf(&court_bg_dst_rect, bg_playable_1p_court);
    Place(&long_bg_src_rect, 0, 0);
    SizeOf(&long_bg_src_rect, bg_playable_1p_long);
    SizeOf(&long_bg_dst_rect, bg_playable_1p_long);

    SizeOf(&rond_angle_src_rect, rond_angle);
    SizeOf(&rond_angle_dst_rect, rond_angle);
    Place(&rond_angle_full_rect, 0, 0);
    SizeOf(&rond_angle_full_rect, rond_angle);
    SizeOf(&rond_angle_pos_rect, rond_angle);

    offset_court_src_rect.x = OFFSET_SOURCE_X;
    SizeOf(&offset_court_src_rect, offset_court);
    SizeOf(&offset_court_dst_rect, offset_court);
    offset_long_src_rect.x = OFFSET_SOURCE_X;
    SizeOf(&offset_long_src_rect, offset_long);
    SizeOf(&offset_long_dst_rect, offset_long);
    Place(&offset_court_full_rect, 0, 0);
    SizeOf(&offset_court_full_rect, offset_court);
    SizeOf(&offset_court_pos_rect, offset_court);
    Place(&offset_long_full_rect, 0, 0);
    SizeOf(&offset_long_full_rect, offset_long);
    SizeOf(&offset_long_pos_rect, offset_long);

    SizeFixed(&pix_patch_src_rect, PIX_CELL, PIX_CELL);
    SizeFixed(&pix_patch_dst_rect, PIX_CELL, PIX_CELL);
    pix_src_rect.y = 0;
    SizeFixed(&pix_src_rect, PIX_CELL, PIX_CELL);
    SizeFixed(&pix_dst_rect, PIX_CELL, PIX_CELL);

    Place(&malus1_src_rect, 0, 0);
    SizeOf(&malus1_src_rect, malus1);
    SizeOf(&malus1_dst_rect, malus1);
    Place(&malus2_src_rect, 0, 0);
    SizeOf(&malus2_src_rect, malus2);
    SizeOf(&malus2_dst_rect, malus2);
    SizeOf(&malus1_erase_rect, malus1);
    SizeOf(&malus2_erase_rect, malus2);

    Place(&button_src_rect, 0, 0);
    SizeOf(&button_src_rect, btn_1joueur_off);
    SizeOf(&button_dst_rect, btn_1joueur_off);

    SizeFixed(&text_erase_rect, TEXT_ERASE_WIDTH, 2 * GLYPH_WIDTHS[FONT_SMALL]);
    SizeGlyph(&glyph_erase_rect, FONT_SMALL);

    Place(&ip_fond_src_rect, 0, 0);
    SizeOf(&ip_fond_src_rect, ip_fond);
    SizeOf(&ip_fond_dst_rect, ip_fond);
    ip_glyph_src_rect.y = 0;
    SizeGlyph(&ip_glyph_src_rect, FONT_SMALL);
    SizeGlyph(&ip_glyph_dst_rect, FONT_SMALL);

    Place(&full_screen_rect, 0, 0);
    SizeFixed(&full_screen_rect, LOGICAL_WIDTH, LOGICAL_HEIGHT);

    glyph16_src_rect.y = 0;
    SizeGlyph(&glyph16_src_rect, FONT_SMALL);
    SizeGlyph(&glyph16_dst_rect, FONT_SMALL);
    glyph32_src_rect.y = 0;
    SizeGlyph(&glyph32_src_rect, FONT_MEDIUM);
    SizeGlyph(&glyph32_dst_rect, FONT_MEDIUM);
    glyph64_src_rect.y = 0;
    SizeGlyph(&glyph64_src_rect, FONT_LARGE);
    SizeGlyph(&glyph64_dst_rect, FONT_LARGE);
    SizeGlyph(&wave_erase_rect, FONT_MEDIUM);
}
