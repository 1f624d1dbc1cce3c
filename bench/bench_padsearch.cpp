// Prints what one search for newly plugged pads costs: a restart of SDL's joystick subsystem and the
// opening of joysticks 0 and 1, which the game does every two seconds while no pad is open. Runs with
// the video driver of the environment (dummy when none is set), as the game would.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "display/display.h"
#include "input/padread.h"

namespace {

constexpr int SEARCHES = 200;

double Microseconds(std::chrono::steady_clock::time_point start, std::chrono::steady_clock::time_point end)
{
    return std::chrono::duration<double, std::micro>(end - start).count();
}

} // namespace

int main()
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL12COMPAT_USE_GAME_CONTROLLERS", "1", 0);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK) < 0) {
        std::fprintf(stderr, "bench_padsearch: SDL_Init failed: %s\n", SDL_GetError());
        return 1;
    }
    if (SDL_SetVideoMode(SCREEN_WIDTH, SCREEN_HEIGHT, SCREEN_BPP, 0) == nullptr) {
        std::fprintf(stderr, "bench_padsearch: SDL_SetVideoMode failed: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    static double times[SEARCHES];
    for (double& time : times) {
        auto start = std::chrono::steady_clock::now();
        padread_OpenPads(1);
        time = Microseconds(start, std::chrono::steady_clock::now());
    }
    double total = 0;
    for (double time : times) {
        total += time;
    }
    std::sort(times, times + SEARCHES);
    char driver[32] = "";
    SDL_VideoDriverName(driver, sizeof driver);
    std::printf("video driver %s, SDL12COMPAT_USE_GAME_CONTROLLERS=%s, %d joystick(s) found\n", driver,
                std::getenv("SDL12COMPAT_USE_GAME_CONTROLLERS"), SDL_NumJoysticks());
    std::printf("one search over %d: mean %.0f us, median %.0f us, slowest %.0f us\n", SEARCHES,
                total / SEARCHES, times[SEARCHES / 2], times[SEARCHES - 1]);
    SDL_Quit();
    return 0;
}
