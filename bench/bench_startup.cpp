// Runs the game's own start-up, from main to the first frame of the menu, headless (SDL's dummy video
// and audio drivers, unless the environment names others), then stops: run under callgrind, it gives
// the instructions the start-up costs, the same on every run. bench/startup.sh runs it so and prints
// them, whole and for each part (video, sound, pictures, levels, the first menu frame).
//
//   bench/startup.sh [build directory]      # from the repository root
#include <cstdlib>

#include <valgrind/callgrind.h>

#include "display/display.h"
#include "frame/frame.h"
#include "menu/menu.h"
#include "sound/sound.h"

int main(int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    sound_device_format = SOUND_HANDHELD_FORMAT; // the handheld's start-up, though SDL here is sdl12-compat
    frame_StartUp(argc, argv);
    display_present = 0;
    MenuState state = {};
    menu_Enter(&state);
    menu_RunPass(&state);
    CALLGRIND_DUMP_STATS;
    return 0;
}
