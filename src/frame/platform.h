// The process's surroundings: standard descriptors, broken pipes, the data directory and a display that
// shows something. Called by frame_StartUp before and right after SDL starts.
#pragma once

// Opens /dev/null on any of descriptors 0, 1 and 2 that is closed, so that no file SDL opens later (the
// X connection) takes its place and receives the progress lines. Called first of all.
void platform_SecureDescriptors();

// A reader that went away (zorbix | head -1) makes writes fail instead of killing the game.
void platform_IgnoreBrokenPipe();

// Finds the directory holding both gfx/ and levels/ and makes it the working directory, so that every
// file is read by the name the game gives it ("gfx/...", "levels/level1.txt"). Looks in the working
// directory, next to the executable, in the source tree when the executable is the one built there,
// then in the installed data directory (share/zorbix beside the executable's bin/, then the configured
// prefix). When none holds them, says which directories were tried and exits with status 1.
void platform_EnterDataDirectory();

// Ends the program when SDL fell back to a video driver that shows nothing (no X display, no
// framebuffer) although none was asked for; SDL_VIDEODRIVER=dummy set on purpose stays available.
// Called right after SDL's video is up.
void platform_RequireVisibleDisplay();
