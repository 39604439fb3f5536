// CPU use of the game while its window is hidden: the real program loop (engine::App) plays the splash
// for a moment, the window is minimised through its event pump, and the loop then rests for the given
// number of seconds before a quit event ends it. With a display (run it under xvfb-run without one) the
// game opens its real window, so the rest waits as on a desktop; without one it runs headless, where
// SDL's dummy driver can only wait by polling every millisecond. Prints one line:
//   driver=x11 hidden_s=10.00 cpu_s=0.0123 cpu_percent=0.12
// (process CPU time, every thread, over the hidden span; 100 is one core).
// Usage: ravlo_hidden [SECONDS] (default 10); the content is the source tree's.
#include "Scripts/GameTypes.h"
#include "Scripts/RavloGame.h"
#include "app/App.h"
#include "engine/EngineTypes.h"
#include "engine/core/Resources.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <thread>

namespace
{

double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t)
    { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void push(Uint32 type, Uint8 windowEvent = 0)
{
    SDL_Event event{};
    event.type = type;
    event.window.event = windowEvent;
    SDL_PushEvent(&event);
}

} // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    engine::registerEngineTypes();
    registerGameTypes();
    engine::describeGame(ravloGame());
    engine::setContentRoot(RAVLO_SOURCE_DIR);
    engine::AppOptions options;
    options.headless = !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY");
    engine::App app(options);
    if (!app.ok() || !app.startFirstScene())
        return 1;
    // Two seconds of play first, so that the start's own work (sounds decoded, pictures made ahead on
    // their threads) is done before the window hides.
    for (int frame = 0; frame < 120; ++frame)
    {
        app.frame(1.0f / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_MINIMIZED);
    app.frame(1.0f / 60);

    const double cpuStart = processCpuSeconds();
    const auto wallStart = std::chrono::steady_clock::now();
    std::thread quitter(
        [seconds]
        {
            std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
            push(SDL_QUIT);
        });
    app.runLoop();
    quitter.join();
    const double cpu = processCpuSeconds() - cpuStart;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    std::printf("driver=%s hidden_s=%.2f cpu_s=%.4f cpu_percent=%.2f\n", SDL_GetCurrentVideoDriver(), wall,
                cpu, 100 * cpu / wall);
    return 0;
}
