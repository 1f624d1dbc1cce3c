// The zorbix executable: start-up, the menu/match loop, shutdown.
#include "frame/frame.h"

// The arguments change nothing: the handheld's launcher passes -fullscreen, and the screen is opened
// full screen either way.
int main()
{
    frame_StartUp();
    frame_MainLoop();
    return frame_ShutDown();
}
