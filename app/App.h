// The game program: reads the command line, opens the window (or an off-screen picture when
// headless), fills the world's services with real or headless backends, adds the engine systems, loads
// the first scene of the build order and runs the frame loop, or a scenario script at a fixed 60 fps.
#pragma once

#include "engine/core/Game.h"
#include "engine/core/World.h"
#include "engine/platform/linux/WindowOptions.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace engine
{

class Renderer;
class Window;

/// What the command line asks for.
struct AppOptions
{
    bool help = false;
    bool version = false;
    /// Window size in points (headless: the picture's size in pixels).
    int width = 1280;
    int height = 720;
    /// The size came from --window (else the remembered window's size is used).
    bool windowGiven = false;
    bool fullscreen = false;
    /// Which renderer draws the window.
    RendererRequest renderer = RendererRequest::Auto;
    /// No window and no devices: headless backends, fixed 60 fps.
    bool headless = false;
    /// A scenario script to run (implies headless).
    std::filesystem::path script;
    /// Where a script's dumps and screenshots go; the script's folder when empty.
    std::filesystem::path out;
    /// Content root holding data/ and scenes/; found next to the program when empty.
    std::filesystem::path content;
    /// The real loop stops after this many frames; 0 runs until the window closes.
    int frames = 0;
    /// Where each frame's wall and CPU time go when the program ends (benchmarks); none when empty.
    std::filesystem::path frameTimes;
};

/// Parses the arguments; nothing (with a message in `error`) when they are not understood.
std::optional<AppOptions> parseAppOptions(int argc, const char* const* argv, std::string& error);

/// The --help text: the game's own lines, then the options, keys and folders.
std::string appUsage(const GameDescription& game);

/// One running game: window, world, services and systems. Members are declared so that the world
/// (and its renderer) goes before the window.
class App
{
  public:
    /// Opens the window and builds the world; check ok() afterwards.
    explicit App(const AppOptions& options);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    /// False when the window or the build order could not be set up (the reason is logged).
    bool ok() const { return ok_; }
    World& world() { return *world_; }

    /// Loads build index 0; false when it cannot be built.
    bool startFirstScene();
    /// Runs one frame of dt seconds: input, world step (which draws and presents), back key. While the
    /// window is hidden the frame only takes the events: the world is not stepped (no drawing, no game
    /// time, so no clock, drag or hint runs on) and the sound is paused until the window shows again.
    void frame(float dt);
    /// Runs until the window closes (headless: until the process is stopped); returns the exit code.
    int runLoop();
    /// Runs a scenario script; returns 0 when every expectation held, 1 otherwise, 2 on a bad script.
    int runScript(const std::filesystem::path& script, const std::filesystem::path& out);

    /// Asks the window for a new size (points; headless: pixels), as a user resizing it would; the next
    /// frame lays the scene out for it.
    void resizeWindow(Screen size);
    /// Presses the device's back key (Escape): in the next frame, once that frame's new components have
    /// started, the UI clicks the Button of the object tagged "BackControl".
    static void pressBack(World& world);

  private:
    struct FrameLog;
    void fillServices();
    /// Pauses or resumes the sound with the window's visibility; true while nobody can see it.
    bool rests();
    /// After a headless frame that loaded a scene: waits for the worker's pictures of it, uploads them
    /// and makes its turned pictures, off the frames' clocks. Headless frames follow each other with no time
    /// between them, so the time a window gives the worker during the loading picture (seconds) passes here;
    /// the new scene's first frame then draws what a paced window draws, whatever the machine's load.
    void waitForPicturesMadeAhead();
    /// After each headless frame: waits for the photos being saved, the pictures being resampled on
    /// threads (the photo on its page), those made ahead for a page about to open and the game's own
    /// background work (the album's thumbnails), and reports or uploads them, off the frames' clocks, so
    /// that a script sees them after a fixed frame whatever the machine's load.
    void waitForPhotoWork();
    void addSystems();
    /// After the window's first frame: what the window needs besides its picture (its smallest size,
    /// its icon).
    void finishShowing();

    AppOptions options_;
    std::unique_ptr<Window> window_;
    std::unique_ptr<World> world_;
    Renderer* renderer_ = nullptr;
    std::unique_ptr<FrameLog> frameLog_;
    bool ok_ = false;
};

/// Sets the allocator up for a long session (what a scene frees goes back to the system); called once
/// at start, before anything is allocated in earnest, by the program and by tools that run the game.
void tuneAllocator();

/// The program's main: describes the game to the engine, parses the options and runs the game or a
/// script; returns the exit code (0 done, 1 failure, 2 bad command line or script).
int appMain(int argc, const char* const* argv, const GameDescription& game);

} // namespace engine
