// Scenario scripts, played: the runner drives a world through a host (the program's frame, or a test's
// world) line by line. The lines between two frame-taking lines (waits and timed touches) act within
// one frame. Reading a script is ScenarioScript.h.
#pragma once

#include "engine/core/World.h"
#include "scenario/ScenarioScript.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace engine
{

/// What a scenario drives: the world and the program's frame.
struct ScenarioHost
{
    World* world = nullptr;
    /// Runs one frame of 1/60 s (events, world step, drawing).
    std::function<void()> step;
    /// Loads the first scene; called once, before the first frame or the first line that needs a scene.
    std::function<void()> start;
    /// Saves the last drawn frame as PNG; empty when nothing draws (then `screenshot` lines fail).
    std::function<bool(const std::filesystem::path&)> screenshot;
    /// Presses and releases a key of the desktop ("escape"), as the window would; false when the run
    /// has no keyboard (then `key` lines fail). Empty: no keyboard.
    std::function<bool(const std::string& key)> key;
    /// Asks the window for a new size in pixels, as a user resizing it would; the next frame sees it.
    /// False or empty when the run has no window to resize (then `window` lines fail).
    std::function<bool(Screen size)> resize;
    /// Where `dump` and `screenshot` files go.
    std::filesystem::path outDir;
    /// The user's data folder, where `file` patterns are counted; empty: `file` lines fail.
    std::filesystem::path userData;
    /// The user's pictures folder, where `picture` patterns are counted; empty: `picture` lines fail.
    std::filesystem::path userPictures;
    /// Receives each failure as it happens (may be empty).
    std::function<void(const std::string&)> report;
};

/// Outcome of a run.
struct ScenarioResult
{
    /// One message per failed line: "file:line: text: what was found".
    std::vector<std::string> failures;
    bool passed() const { return failures.empty(); }
};

/// Runs a script to its end. A failed `expect` is recorded and the run goes on; any other failing line
/// (a `wait until` that timed out, a missing object to touch, a call that cannot be made) ends the run.
ScenarioResult runScenario(const Scenario& scenario, const ScenarioHost& host);

} // namespace engine
