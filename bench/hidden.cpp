// CPU use of the game at rest, in the real program loop (engine::App), over a span of seconds after
// which a quit event ends it:
// - a hidden window: the splash plays for a moment, then the window is minimised through its event pump;
// - a still screen (--still SCRIPT): the script brings the game to the screen to measure (bench/scripts/
//   still.txt: "Main" with the child dressed, no finger), two seconds of play let it settle, and nothing
//   moves but the idle life.
// With a display (run it under xvfb-run without one) the game opens its real window, so the rest waits as
// on a desktop; without one it runs headless, where SDL's dummy driver can only wait by polling every
// millisecond. Prints one line:
//   driver=x11 renderer=software rest_s=10.00 cpu_s=0.0123 cpu_percent=0.12
// (process CPU time, every thread, over the rest; 100 is one core).
// Usage: ravlo_hidden [SECONDS] [--still SCRIPT] [GAME OPTIONS] (default 10 s; game options such as
// --window 1920x1080 --renderer=software); the content is the source tree's.
#include "Scripts/GameTypes.h"
#include "Scripts/RavloGame.h"
#include "app/App.h"
#include "engine/EngineTypes.h"
#include "engine/core/Resources.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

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

/// Frames of play at about 60 a second, so that the threads' work (sounds, pictures made ahead) is done.
void play(engine::App& app, int frames)
{
    for (int frame = 0; frame < frames; ++frame)
    {
        app.frame(1.0f / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
}

/// The name of the renderer drawing the game's window ("none" when there is none).
std::string rendererName()
{
    for (Uint32 id = 1; id < 64; ++id)
        if (SDL_Window* window = SDL_GetWindowFromID(id))
        {
            SDL_RendererInfo info{};
            if (SDL_Renderer* renderer = SDL_GetRenderer(window);
                renderer && SDL_GetRendererInfo(renderer, &info) == 0)
                return info.name;
        }
    return "none";
}

} // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    const bool still = argc > 3 && std::string(argv[2]) == "--still";
    std::vector<const char*> gameArgs{argv[0]};
    for (int i = still ? 4 : 2; i < argc; ++i)
        gameArgs.push_back(argv[i]);
    engine::registerEngineTypes();
    registerGameTypes();
    engine::describeGame(ravloGame());
    engine::setContentRoot(RAVLO_SOURCE_DIR);
    std::string error;
    std::optional<engine::AppOptions> options =
        engine::parseAppOptions(static_cast<int>(gameArgs.size()), gameArgs.data(), error);
    if (!options)
    {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    options->headless = !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY");
    engine::App app(*options);
    if (!app.ok())
        return 1;
    if (still)
    {
        const auto out = std::filesystem::temp_directory_path() / "ravlo-still";
        if (app.runScript(argv[3], out) != 0)
            return 1;
        play(app, 120);
    }
    else
    {
        if (!app.startFirstScene())
            return 1;
        play(app, 120);
        push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_MINIMIZED);
        app.frame(1.0f / 60);
    }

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
    std::printf("driver=%s renderer=%s rest_s=%.2f cpu_s=%.4f cpu_percent=%.2f\n",
                SDL_GetCurrentVideoDriver(), rendererName().c_str(), wall, cpu, 100 * cpu / wall);
    return 0;
}
