// Prints the cost of composing a frame through the blit queues: insertions with their de-duplication
// scan, and drawing the queued records with the half-scale blit onto a 320 × 240 16-bit screen.
#include <chrono>
#include <cstdio>

#include "display/display.h"

namespace {

constexpr int FRAMES = 2000;

double MillisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// One frame of `records` distinct 32 × 32 logical blits, each asked for twice (as overlapping repaints are).
void QueueFrame(SDL_Surface* sheet, int records)
{
    fill_count = 0;
    for (int pass = 0; pass < 2; pass++) {
        for (int i = 0; i < records; i++) {
            SDL_Rect source = {static_cast<Sint16>(32 * (i % 8)), 0, 32, 32};
            SDL_Rect destination = {static_cast<Sint16>(32 * (i % 20)),
                                    static_cast<Sint16>(28 * (i / 20 % 17)), 32, 32};
            display_AddFill(sheet, &source, &destination);
        }
    }
}

} // namespace

int main()
{
    GP2Xscreen = SDL_CreateRGBSurface(SDL_SWSURFACE, SCREEN_WIDTH, SCREEN_HEIGHT, SCREEN_BPP, 0xf800, 0x07e0,
                                      0x001f, 0);
    SDL_Surface* sheet = SDL_CreateRGBSurface(SDL_SWSURFACE, 128, 16, 32, 0xff0000, 0xff00, 0xff, 0xff000000);
    SDL_FillRect(sheet, nullptr, SDL_MapRGBA(sheet->format, 200, 80, 40, 255));

    std::printf("records/frame  queue ms/frame  draw ms/frame\n");
    for (int records : {50, 200, 500, 1000}) {
        auto start = std::chrono::steady_clock::now();
        for (int frame = 0; frame < FRAMES; frame++) {
            QueueFrame(sheet, records);
        }
        double queue_ms = MillisecondsSince(start) / FRAMES;

        start = std::chrono::steady_clock::now();
        for (int frame = 0; frame < FRAMES; frame++) {
            for (int i = 0; i < fill_count; i++) {
                display_DrawFill(i);
            }
        }
        double draw_ms = MillisecondsSince(start) / FRAMES;
        std::printf("%13d  %14.4f  %13.4f\n", records, queue_ms, draw_ms);
    }
    SDL_FreeSurface(sheet);
    SDL_FreeSurface(GP2Xscreen);
    return 0;
}
