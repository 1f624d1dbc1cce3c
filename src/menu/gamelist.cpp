// The JOIN SERVER page's list of games heard on the local network, drawn in the game's font in the
// two spaces beside CONNECT, under the address field.
#include "menu/gamelist.h"

#include "display/chargement.h"
#include "display/display.h"
#include "display/text.h"
#include "net/discovery.h"
#include "sound/sound.h"

namespace {

// Where the lines go: two columns of 15 small glyphs (the longest address), left and right of CONNECT
// (x 245–394), two games each, a name over its address; newest first in reading order.
constexpr int COLUMN_X[2] = {4, 396};
constexpr int COLUMN_WIDTH = 15 * GLYPH_WIDTHS[FONT_SMALL];
constexpr int LIST_TOP = 250;
constexpr int LINE_HEIGHT = 2 * GLYPH_WIDTHS[FONT_SMALL];
constexpr int GAME_HEIGHT = 2 * LINE_HEIGHT; // name and address
constexpr int GAME_STEP = GAME_HEIGHT + 16;  // from one game to the one under it
constexpr int LIST_HEIGHT = GAME_STEP + GAME_HEIGHT;
static_assert(DISCOVERY_GAMES_MAX == 4, "two columns of two");
constexpr int NAME_COLOUR = FONT_JAUNE;
constexpr int ADDRESS_COLOUR = FONT_ORANGE;
constexpr int HOVER_COLOUR = FONT_ROSE;

// 1 while the join page shows the list (not named open: POSIX's open() is called all over the house).
int list_open = 0;
int hovered = -1;

int GameX(int index)
{
    return COLUMN_X[index % 2];
}

int GameY(int index)
{
    return LIST_TOP + (index / 2) * GAME_STEP;
}

int GameAt(int x, int y)
{
    for (int i = 0; i < discovery_game_count; i++) {
        if (x >= GameX(i) && x < GameX(i) + COLUMN_WIDTH && y >= GameY(i) && y < GameY(i) + GAME_HEIGHT) {
            return i;
        }
    }
    return -1;
}

void DrawLine(const char* text, int colour, int x, int y)
{
    const int count = display_SetText(text);
    display_DrawText(count, colour, FONT_SMALL, x, y);
}

// The page's background over both columns, then every game.
void Redraw()
{
    for (int x : COLUMN_X) {
        SDL_Rect area = {static_cast<Sint16>(x), static_cast<Sint16>(LIST_TOP),
                         static_cast<Uint16>(COLUMN_WIDTH), static_cast<Uint16>(LIST_HEIGHT)};
        display_AddFill(bg_full_menu, &area, &area);
    }
    for (int i = 0; i < discovery_game_count; i++) {
        const FoundGame& game = discovery_games[i];
        DrawLine(game.name, i == hovered ? HOVER_COLOUR : NAME_COLOUR, GameX(i), GameY(i));
        DrawLine(game.address, i == hovered ? HOVER_COLOUR : ADDRESS_COLOUR, GameX(i),
                 GameY(i) + LINE_HEIGHT);
    }
}

} // namespace

void gamelist_Open(uint32_t now_ms)
{
    discovery_StartListening(now_ms);
    list_open = 1;
    hovered = -1;
}

int gamelist_Pass(uint32_t now_ms, int pointer_x, int pointer_y)
{
    if (!list_open) {
        return 0;
    }
    const int changes = discovery_Listen(now_ms);
    const int now_hovered = GameAt(pointer_x, pointer_y);
    if (now_hovered != hovered && now_hovered >= 0) {
        sound_Play(SOUND_MENU_MOVE, 0, SOUND_CENTRE);
    }
    if (changes != 0 || now_hovered != hovered) {
        hovered = now_hovered;
        Redraw();
    }
    return changes;
}

int gamelist_Hovered()
{
    return list_open ? hovered : -1;
}

void gamelist_Close()
{
    if (list_open) {
        discovery_StopListening();
        list_open = 0;
        hovered = -1;
    }
}
