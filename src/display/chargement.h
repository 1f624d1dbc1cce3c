// The picture catalogue: every picture is loaded once at start-up behind the loading screen and
// released once at shutdown. Pictures are stored at half their logical size.
#pragma once

#include <SDL.h>

constexpr int FONT_SIZE_COUNT = 3;
constexpr int FONT_COLOUR_COUNT = 9;
constexpr int FONT_SHEET_COUNT = FONT_SIZE_COUNT * FONT_COLOUR_COUNT;  // index = size × 9 + colour
constexpr int BUBBLE_SHEET_COUNT = 9;                                  // index = cell value 0 … 8
constexpr int PIX_STATE_COUNT = 7;

// The sizes the pictures are drawn at, in logical units; the picture check holds every file to them,
// and the rules and the mascot take their sizes from here.
constexpr int BUBBLE_SIZE = 32;
constexpr int BUBBLE_FRAMES = 18;         // frames of a bubble strip, one every BUBBLE_SIZE logical units
constexpr int SHORT_GRID_WIDTH = 8 * 32;  // offset_court: the short field's eight cells
constexpr int LONG_GRID_WIDTH = 17 * 32;  // offset_long: the long field's seventeen cells
// Frames of each state's mascot strip (pix_etat), side by side, PIX_FRAME_SIZE logical units each.
constexpr int PIX_FRAME_COUNTS[PIX_STATE_COUNT] = {10, 17, 19, 11, 11, 11, 1};
constexpr int PIX_FRAME_SIZE = 75;

extern SDL_Surface* font_sheets[FONT_SHEET_COUNT];
extern SDL_Surface* bubble_sheets[BUBBLE_SHEET_COUNT];
extern SDL_Surface* bg_plage_1j;
extern SDL_Surface* bg_plage_2j;
extern SDL_Surface* bg_full_menu;
extern SDL_Surface* bg_playable_1p_court;
extern SDL_Surface* bg_playable_1p_long;
extern SDL_Surface* bg_playable_2p_gauche;
extern SDL_Surface* bg_playable_2p_droite;
extern SDL_Surface* rond_angle;
extern SDL_Surface* offset_court;
extern SDL_Surface* offset_long;
extern SDL_Surface* malus1;
extern SDL_Surface* malus2;
extern SDL_Surface* pix_etat[PIX_STATE_COUNT];
extern SDL_Surface* ip_fond;
extern SDL_Surface* cache_ip;
extern SDL_Surface *btn_1joueur_off, *btn_1joueur_on;
extern SDL_Surface *btn_multi_off, *btn_multi_on;
extern SDL_Surface *btn_seul_off, *btn_seul_on;
extern SDL_Surface *btn_vs_cpu_off, *btn_vs_cpu_on;
extern SDL_Surface *btn_vs_cpu_easy_off, *btn_vs_cpu_easy_on;
extern SDL_Surface *btn_vs_cpu_medium_off, *btn_vs_cpu_medium_on;
extern SDL_Surface *btn_vs_cpu_crazy_off, *btn_vs_cpu_crazy_on;
extern SDL_Surface *btn_cpu_vs_cpu_off, *btn_cpu_vs_cpu_on;
extern SDL_Surface *btn_local_off, *btn_local_on;
extern SDL_Surface *btn_lan_net_off, *btn_lan_net_on;
extern SDL_Surface *btn_join_off, *btn_join_on;
extern SDL_Surface *btn_host_off, *btn_host_on;
extern SDL_Surface *btn_connect_off, *btn_connect_on;

SDL_Surface* LoadSurfaceBMP(const char* file_name, int use_colour_key, int red, int green, int blue);
SDL_Surface* LoadSurfaceIMG(const char* file_name);
void FreeSurfaceSafe(SDL_Surface* surface);
void LoadAllSurfaces();
void FreeAllSurfaces();
