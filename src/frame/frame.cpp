// Program frame: start-up in its fixed order, the outer loop between menu and match, and shutdown.
#include "frame/frame.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/gamemode.h"
#include "base/platform.h"
#include "base/progress.h"
#include "base/sys.h"
#include "base/utils.h"
#include "battle/loop.h"
#include "battle/match.h"
#include "board/field.h"
#include "board/flight.h"
#include "board/level.h"
#include "board/mylevels.h"
#include "display/chargement.h"
#include "display/display.h"
#include "effects/pix.h"
#include "input/padread.h"
#include "menu/menu.h"
#include "net/discovery.h"
#include "net/link.h"
#include "net/netgame.h"
#include "net/transport.h"
#include "sound/music.h"
#include "sound/sound.h"

constexpr int FIELD_BOTTOM_MARGIN = 29; // below the play-area picture's logical height

static void SayGoodbye();

static int FieldBottom()
{
    return 2 * bg_playable_1p_court->h + FIELD_BOTTOM_MARGIN;
}

// `--level FILE` or `--level DIR`: the levels are read before anything else (the path is the player's,
// from the directory the game was started in), and a bad one ends the game at once with a message.
static int command_line_levels = 0;

static void ReadCommandLineLevels(int argc, char** argv)
{
    static LevelFileData levels[LEVEL_OWN_MAX];
    static char files[LEVEL_OWN_MAX][MYLEVELS_FILE_NAME_SIZE];
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], LEVEL_OPTION) != 0) {
            continue;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "zorbix: %s needs a level file or a folder of them\n", LEVEL_OPTION);
            std::exit(1);
        }
        int count = mylevels_ReadCommandLine(argv[i + 1], levels, files, LEVEL_OWN_MAX);
        if (count < 0) {
            std::exit(1);
        }
        level_PlayOwn(levels, count);
        for (int level = 0; level < count; level++) {
            level_NameOwn(level, files[level]);
        }
        command_line_levels = 1;
        return;
    }
}

void frame_StartUp(int argc, char** argv)
{
    // Before anything opens a file: a closed standard descriptor would be taken by the next one opened.
    platform_SecureDescriptors();
    platform_IgnoreBrokenPipe();
    ReadCommandLineLevels(argc, argv);

    // Progress lines reach a pipe line by line, in order, even when the program ends with exit(1).
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    platform_EnterDataDirectory();

    GP2Xscreen = display_InitSDL();
    padread_OpenPads(0);
    platform_RequireVisibleDisplay();

    // What earlier sessions kept: the sound setting, the level chooser, the records and the join page.
    progress_Load();

    // Without an audio device the game runs silent; with one, as the player left the sound.
    sound_Init();
    music_Init();

    if (SDLNet_Init() == -1) {
        sys_Fatal(
            "Dans le fichier main.c (fonction SDLNet_Init()): Impossible d'initialiser le r\xe9seau avec "
            "SDL_net. Raison: %s\n",
            platform_ErrorText());
    }

    // Games find each other on the local network unless ZORBIX_DISCOVERY=0 says otherwise.
    discovery_Init();

    // A quit request met between two frames ends the program as quitting from the menu would. Hooks
    // run newest first: the receiver thread is stopped before the goodbye closes the connection.
    link_CloseAtQuit();
    sys_AtQuit(SayGoodbye);
    sys_AtQuit(netgame_Shutdown);

    utils_InitRandom();

    // The loading screen, then the title screen.
    LoadAllSurfaces();

    // A faulty level file stops the game now rather than when a player reaches it.
    level_CheckAllLevels();

    // Picture-sized templates need the pictures.
    display_SetTemplateSizes();

    pix_InitAnimPix();

    std::printf("main: calling SDL_CreateMutex\n");
    if (mailbox_Init() != 0) {
        sys_Fatal("Unable to create mutex ! Reason: %s\n", platform_ErrorText());
    }

    player1_field.field_bottom = FieldBottom();
    player1_field.pop_frame_ticks = 0;

    menu_SetPage(PAGE_MAIN);

    std::printf("main: entering while(quit_game==0)\n");
}

static void LayOutDuel()
{
    player1_field.battles_won = 0;
    player2_field.battles_won = 0;
    player1_field.side = 1;
    player2_field.side = 2;
    player2_field.pop_frame_ticks = 0;

    player2_field.ceiling_drops = 0;

    match_SetAimGuide(0);

    player1_field.shot_speed = SHOT_SPEED;
    player1_field.field_top = FIELD_TOP_START;
    player2_field.shot_speed = SHOT_SPEED;
    player2_field.field_top = FIELD_TOP_START;
    player2_field.field_bottom = FieldBottom();

    // Whatever a solo level set before, the left field is the duel's.
    field_ApplyLayout(LAYOUT_DUEL, &player1_field, 0);
    field_ApplyLayout(LAYOUT_DUEL, &player2_field, 1);

    player1_field.field_background = bg_playable_2p_gauche;
    player2_field.field_background = bg_playable_2p_droite;

    battle_bg_src_rect = court_bg_src_rect;
    battle_bg_dst_rect = court_bg_dst_rect;
    battle_offset_record = FillRecord{offset_court, offset_court_full_rect, offset_court_pos_rect};
    battle_offset_src_rect = offset_court_src_rect;
    battle_offset_dst_rect = offset_court_dst_rect;
}

// The solo field's geometry comes from each level file. The first battle loads the level the menu
// chose (level 1 unless the level chooser picked another).
static void LayOutSolo()
{
    player1_field.effects.pop_effect_count = 0;
    player1_field.effects.fall_effect_count = 0;
    level_SetNumber(level_own_count > 0 ? 0 : menu_start_level - 1);
    player1_field.row_parity = 0;
    player1_field.penalty_left = 0;
}

void frame_LayOutFields()
{
    if (game_mode != MODE_SOLO) {
        LayOutDuel();
    } else {
        LayOutSolo();
    }
}

void frame_MainLoop()
{
    if (command_line_levels) {
        // The levels of the command line are played at once; the game ends with the match.
        gamemode_Set(MODE_SOLO);
        frame_LayOutFields();
        PlayMatch();
        return;
    }
    while (quit_game == 0) {
        // The menu moves the mouse cursor as its pointer.
        std::printf("main: calling SDL_ShowCursor(1)\n");
        platform_ShowCursor(true);
        std::printf("main: calling MainMenu()\n");
        MainMenu();
        std::printf("main: returned from MainMenu()\n");
        platform_ShowCursor(false);
        if (quit_game != 0) {
            break;
        }
        frame_LayOutFields();
        PlayMatch();
        if (level_own_count > 0) {
            level_StopOwn();
            menu_ReturnAfterOwnLevels();
        }
    }
}

static void SayGoodbye()
{
    std::printf("See you soon :-)\n");
    link_Close();
    if (highest_fps != NO_FPS_MEASURED) {
        std::printf("The highest frame rate during this game was %d fps\n", highest_fps);
        std::printf("The lowest was %d fps\n", lowest_fps);
    }
}

int frame_ShutDown()
{
    netgame_Shutdown();
    SayGoodbye();
    music_Quit();
    sound_Quit();
    FreeAllSurfaces();
    SDLNet_Quit();
    mailbox_Quit();
    return 0; // then MyAtExit, then SDL_Quit
}
