// Scenario scripts: line-based scripts that play the real scenes headless at a fixed 60 frames per
// second: touches, waits, expectations on any registered field, dumps, screenshots and device controls.
// The lines between two frame-taking lines (waits and timed touches) act within one frame. The verbs
// are described with examples in docs/scenarios.md.
#pragma once

#include "engine/core/World.h"

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine
{

/// Frames per second of a scenario run.
constexpr int kScenarioFps = 60;

/// A script line that cannot be read; the message starts with "file:line: ".
class ScenarioSyntaxError : public std::runtime_error
{
  public:
    using std::runtime_error::runtime_error;
};

/// A touch position in a script: screen pixels with the origin at the top-left, or an object's centre.
struct ScenarioPoint
{
    /// When set, the screen centre of the object at this path (its UI rectangle, else its sprite's
    /// bounds, else its position).
    std::string path;
    float x = 0, y = 0;
};

/// A condition of `expect` and `wait until`.
struct ScenarioCondition
{
    enum class Kind
    {
        Compare, ///< PATH.FIELD OP VALUE [TOLERANCE]
        Sound,   ///< sound CLIP played | not played | count OP N
        Log,     ///< log contains "TEXT" | log not contains "TEXT"
        File     ///< file GLOB exists | not exists | count OP N
    };
    Kind kind = Kind::Compare;
    /// The path, clip, text or glob.
    std::string subject;
    /// "==", "!=", "<", "<=", ">", ">=", "~=", "played", "not played", "contains", "not contains",
    /// "exists", "not exists"; with `count` the comparison operator of the count.
    std::string op;
    /// Compares the number of matches (sound, file) with `value`.
    bool count = false;
    /// The expected value as written (quotes kept for strings).
    std::string value;
    /// Allowed difference for "~=".
    double tolerance = 0.01;
};

/// One parsed line.
struct ScenarioCommand
{
    enum class Verb
    {
        Wait,
        WaitUntil,
        TouchDown,
        TouchMove,
        TouchUp,
        Tap,
        Hold,
        Drag,
        Press,
        PrefSet,
        Expect,
        Dump,
        Screenshot,
        Call,
        Permission,
        Camera,
        Clock,
        Seed,
        StartupScreen,
        Key
    };
    Verb verb = Verb::Wait;
    /// Line number, from 1, and the line as written.
    int line = 0;
    std::string text;
    /// Frames the line takes (waits, timed touches); the timeout of `wait until`.
    int frames = 0;
    int finger = 0;
    ScenarioPoint from;
    ScenarioPoint to;
    ScenarioCondition condition;
    /// Remaining words, quotes removed: pref key and value, file name, call target and argument, device
    /// control words, key name.
    std::vector<std::string> args;

    /// Device and start-up controls; those before any other line act before the first scene loads.
    bool isSetup() const;
};

/// A parsed script.
struct Scenario
{
    /// Name used in messages (the script's path as given).
    std::string file;
    std::vector<ScenarioCommand> commands;
};

/// Parses a script; throws ScenarioSyntaxError naming the first bad line.
Scenario parseScenario(const std::string& text, const std::string& file);
/// Reads and parses a script file; throws ScenarioSyntaxError when unreadable or bad.
Scenario loadScenario(const std::filesystem::path& file);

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
    /// Where `dump` and `screenshot` files go.
    std::filesystem::path outDir;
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
