// A game controller for end-to-end tests, preloaded into the real game (LD_PRELOAD): before main runs it
// attaches one of SDL 2's virtual controllers, which sdl12-compat then shows the game as a controller
// plugged in, and moves its buttons as lines read from the pipe named by VIRTUALPAD_FIFO say:
//     <button> <0|1>      SDL 2's game controller button number (0 A, 6 start, 9 and 10 the shoulders,
//                         11-14 the d-pad up, down, left, right), let go or held
// Each line is answered on standard error ("virtualpad: 11 1"), once the button is set. Without
// VIRTUALPAD_FIFO nothing is done. The game knows nothing of it: it sees a controller.
#include <dlfcn.h>
#include <pthread.h>

#include <cstdio>
#include <cstdlib>

namespace {

// SDL 2's API, declared by hand (2.26): the game's own SDL is 1.2.
constexpr unsigned SDL2_INIT_JOYSTICK = 0x200;
constexpr int SDL2_JOYSTICK_TYPE_GAMECONTROLLER = 1;
constexpr int BUTTON_COUNT = 15;
constexpr int AXIS_COUNT = 6;

int (*SetVirtualButton)(void* joystick, int button, unsigned char value);
void* pad;

void* ReadCommands(void* path)
{
    FILE* commands = std::fopen(static_cast<const char*>(path), "r");
    if (commands == nullptr) {
        std::fprintf(stderr, "virtualpad: cannot open %s\n", static_cast<const char*>(path));
        return nullptr;
    }
    int button = 0;
    int down = 0;
    while (std::fscanf(commands, "%d %d", &button, &down) == 2) {
        if (button >= 0 && button < BUTTON_COUNT) {
            SetVirtualButton(pad, button, static_cast<unsigned char>(down != 0));
            std::fprintf(stderr, "virtualpad: %d %d\n", button, down != 0);
        }
    }
    std::fclose(commands);
    return nullptr;
}

template <typename Function> int Find(void* library, Function* function, const char* name)
{
    *function = reinterpret_cast<Function>(dlsym(library, name));
    if (*function == nullptr) {
        std::fprintf(stderr, "virtualpad: no %s in SDL 2\n", name);
    }
    return *function != nullptr;
}

__attribute__((constructor)) void Attach()
{
    const char* path = std::getenv("VIRTUALPAD_FIFO");
    if (path == nullptr || path[0] == '\0') {
        return;
    }
    void* library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_GLOBAL);
    int (*InitSubSystem)(unsigned flags) = nullptr;
    int (*AttachVirtual)(int type, int axes, int buttons, int hats) = nullptr;
    void* (*Open)(int device_index) = nullptr;
    if (library == nullptr || !Find(library, &InitSubSystem, "SDL_InitSubSystem") ||
        !Find(library, &AttachVirtual, "SDL_JoystickAttachVirtual") ||
        !Find(library, &Open, "SDL_JoystickOpen") ||
        !Find(library, &SetVirtualButton, "SDL_JoystickSetVirtualButton")) {
        std::fprintf(stderr, "virtualpad: SDL 2 not usable\n");
        return;
    }
    // Our own hold on the joystick subsystem keeps the controller attached while the game restarts it.
    if (InitSubSystem(SDL2_INIT_JOYSTICK) != 0) {
        std::fprintf(stderr, "virtualpad: no joystick subsystem\n");
        return;
    }
    int index = AttachVirtual(SDL2_JOYSTICK_TYPE_GAMECONTROLLER, AXIS_COUNT, BUTTON_COUNT, 0);
    pad = index >= 0 ? Open(index) : nullptr;
    if (pad == nullptr) {
        std::fprintf(stderr, "virtualpad: cannot attach a controller\n");
        return;
    }
    pthread_t reader;
    pthread_create(&reader, nullptr, ReadCommands, const_cast<char*>(path));
    pthread_detach(reader);
    std::fprintf(stderr, "virtualpad: attached\n");
}

} // namespace
