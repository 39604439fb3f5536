// Scenario scripts, read: line-based scripts that play the real scenes headless at a fixed 60 frames
// per second (touches, waits, expectations on any registered field, dumps, screenshots and device
// controls). Reading checks every line up front and yields the commands with their line numbers;
// ScenarioRunner.h plays them. The verbs are described with examples in docs/scenarios.md.
#pragma once

#include <ctime>
#include <filesystem>
#include <optional>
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
        File,    ///< file GLOB exists | not exists | count OP N (in the user's data folder)
        Picture  ///< picture GLOB exists | not exists | count OP N (in the user's pictures folder)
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
        Gallery,
        Clock,
        Seed,
        StartupScreen,
        Key,
        Window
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
    /// control words, key name, window width and height.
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

/// The text a script word stands for: a quoted word without its quotes and escapes, another word as
/// it is. The runner reads the words of commands with these too.
std::string scriptText(const std::string& word);
/// A finite number written in full ("2.5", "-1e3"), or nothing.
std::optional<double> scriptNumber(const std::string& word);
/// A whole number without a fraction or exponent ("42"), or nothing.
std::optional<long long> scriptWholeNumber(const std::string& word);
/// The local time of `clock set DATE TIME` (YYYY-MM-DD HH:MM:SS); throws std::invalid_argument.
std::tm scriptLocalTime(const std::string& date, const std::string& time);

} // namespace engine
