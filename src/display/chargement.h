// The picture catalogue: every picture is loaded once at start-up behind the loading screen and
// released once at shutdown. Pictures are stored at half their logical size.
#pragma once

#include <SDL.h>

#include "display/picturecheck.h"

constexpr int FONT_SIZE_COUNT = 3;
constexpr int FONT_COLOUR_COUNT = 9;
constexpr int FONT_SHEET_COUNT = FONT_SIZE_COUNT * FONT_COLOUR_COUNT; // index = size × 9 + colour
constexpr int BUBBLE_SHEET_COUNT = 9;                                 // index = cell value 0 … 8
// CLASSIC ADVENTURE passes through worlds of ten levels, each in front of its own scene: world 0 is the
// beach (bg_plage_1j, and bg_plage_2j behind the long field), worlds 1 … 9 have one picture each,
// gfx/background/world<n>.jpg, behind either field.
// Those nine are decoded at start-up with the other pictures.
constexpr int WORLD_COUNT = 10;

extern SDL_Surface* font_sheets[FONT_SHEET_COUNT];
extern SDL_Surface* bubble_sheets[BUBBLE_SHEET_COUNT];
extern SDL_Surface* bg_plage_1j;
extern SDL_Surface* bg_plage_2j;
extern SDL_Surface* world_backgrounds[WORLD_COUNT]; // index = world; 0, the beach, stays null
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
// Test seam: 0 leaves the conversion of every decoded picture to SDL (the game copies the JPEG and PNG
// layouts itself, to the same pixels, in a fraction of SDL's time).
extern int chargement_own_conversion;

SDL_Surface* LoadSurfaceBMP(const char* file_name, int use_colour_key, int red, int green, int blue);
SDL_Surface* LoadSurfaceIMG(const char* file_name);
void FreeSurfaceSafe(SDL_Surface* surface);
void LoadAllSurfaces();
// The scene of world 1 … 9, decoded at start-up; null for any other world.
SDL_Surface* chargement_WorldScene(int world);
void FreeAllSurfaces();
