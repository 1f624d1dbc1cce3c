// The zorbix executable: start-up, the menu/match loop, shutdown.
#include "frame/frame.h"

int main(int argc, char** argv)
{
    frame_StartUp(argc, argv);
    frame_MainLoop();
    return frame_ShutDown();
}
