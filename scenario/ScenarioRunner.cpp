// Design note: the runner plays a read script against a host (the program, or a test's world): lines
// act between frames, and only waits and timed touches step frames. Objects, fields and sounds are
// found through the object query that dumps use too (engine/reflect/ObjectQuery.h). Script pixels
// have their origin at the top-left and become the engine's bottom-left pixels when pushed.
#include "scenario/ScenarioRunner.h"

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Resources.h"
#include "engine/headless/HeadlessCamera.h"
#include "engine/headless/HeadlessPermissions.h"
#include "engine/headless/RefusableGallery.h"
#include "engine/headless/ScriptedClock.h"
#include "engine/reflect/Dump.h"
#include "engine/reflect/Json.h"
#include "engine/reflect/ObjectQuery.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/services/Audio.h"
#include "engine/services/Preferences.h"
#include "engine/ui/ClipRect.h"
#include "engine/ui/RectTransform.h"

#include <cmath>
#include <map>
#include <sstream>

namespace engine
{

namespace fs = std::filesystem;
using Verb = ScenarioCommand::Verb;

namespace
{

/// A line that cannot go on; the run ends.
struct Abort
{
    // What stopped the line, without its place: run() catches the Abort and fail() adds the file,
    // the line number and the line's text.
    std::string message;
};

// What evaluate() found: whether the condition is true now, and what was seen instead, worded for
// the failure messages of `expect` and `wait until`.
struct Outcome
{
    bool held = false;
    std::string actual;
};

// Matches the whole name by recursion, case-sensitively: `*` stands for a run of characters, which
// may be empty, and `?` for exactly one. For "*.png" against "a.png" the star first tries to be
// empty, fails on '.' against 'a', then swallows the 'a' and matches the rest.
bool globMatch(const char* pattern, const char* text)
{
    if (*pattern == '\0')
        return *text == '\0';
    if (*pattern == '*')
        return globMatch(pattern + 1, text) || (*text != '\0' && globMatch(pattern, text + 1));
    if (*text != '\0' && (*pattern == '?' || *pattern == *text))
        return globMatch(pattern + 1, text + 1);
    return false;
}

/// Files under folder matching a slash-separated glob (each part matches one name).
int countMatches(const fs::path& folder, const std::vector<std::string>& parts, size_t index)
{
    // The error code keeps a missing or unreadable folder from throwing; its iterator is then
    // already at the end and the count is 0.
    std::error_code ec;
    // With the parts used up, folder is the full path of a match. A directory that matches the
    // last part adds nothing.
    if (index == parts.size())
        return fs::is_regular_file(folder, ec) ? 1 : 0;
    int count = 0;
    for (const auto& entry : fs::directory_iterator(folder, ec))
    {
        std::string name = entry.path().filename().string();
        // Hidden names need a pattern part that itself starts with a dot, as in a shell. Reading
        // the first character relies on fileCount() having refused empty parts.
        if (!name.empty() && name[0] == '.' && parts[index][0] != '.')
            continue;
        // A plain file that matches a part before the last cannot be listed, so the call below it
        // adds 0.
        if (globMatch(parts[index].c_str(), name.c_str()))
            count += countMatches(entry.path(), parts, index + 1);
    }
    return count;
}

bool compareNumbers(double actual, const std::string& op, double expected, double tolerance)
{
    // Engine fields are often floats while scripts are read as doubles, so equality allows a slack
    // that grows with the expected value: 0.01 at 1000, and never less than 0.00001. `<=` and `>=`
    // share it; `<` and `>` are exact.
    const double slack = 1e-5 * std::max(1.0, std::fabs(expected));
    if (op == "==")
        return std::fabs(actual - expected) <= slack;
    if (op == "!=")
        return std::fabs(actual - expected) > slack;
    // The tiny extra lets a difference of exactly the tolerance pass despite rounding: 1.01 - 1
    // comes out slightly above 0.01 in doubles.
    if (op == "~=")
        return std::fabs(actual - expected) <= tolerance + 1e-9;
    if (op == "<")
        return actual < expected;
    if (op == "<=")
        return actual <= expected + slack;
    if (op == ">")
        return actual > expected;
    // Reached for ">=", and for an operator that none of the tests above knows, so a new operator
    // needs its own test before this line.
    return actual >= expected - slack;
}

/// Equality of values with numbers compared as numbers (within tolerance for "~=").
bool sameValue(const Value& actual, const Value& expected, const std::string& op, double tolerance)
{
    // Operators other than "~=" count as "==" here; evaluate() gets `!=` by negating the result.
    if (actual.isNumber() && expected.isNumber())
        return compareNumbers(actual.asDouble(), op == "~=" ? "~=" : "==", expected.asDouble(), tolerance);
    // A text field may be compared with an unquoted word that valueOf() read as something else:
    // the text "true" equals a bare true, because the expected value is turned back into its JSON
    // text.
    if (actual.isString() && !expected.isString())
        return actual.asString() == (expected.isNull() ? "null" : writeJson(expected));
    if (actual.isArray() && expected.isArray())
    {
        // Lists must agree in length and order. The operator and tolerance are passed down, so
        // "~=" also reaches numbers inside nested lists and records.
        if (actual.size() != expected.size())
            return false;
        for (size_t i = 0; i < actual.size(); ++i)
            if (!sameValue(actual[i], expected[i], op, tolerance))
                return false;
        return true;
    }
    if (actual.isObject() && expected.isObject())
    {
        // Each expected member must be present and match, in whatever order; the size check
        // afterwards refuses a record that has further members.
        for (const auto& [key, member] : expected.asObject())
        {
            const Value* found = actual.find(key);
            if (!found || !sameValue(*found, member, op, tolerance))
                return false;
        }
        return actual.size() == expected.size();
    }
    return actual == expected;
}

/// A value as written: "text", true/false/null, a number, a JSON list or record, or a bare word.
Value valueOf(const std::string& word)
{
    // Quotes are tested first so that "true" or "5" in quotes stays text instead of becoming a
    // bool or a number.
    if (word.size() >= 2 && word.front() == '"' && word.back() == '"')
        return scriptText(word);
    if (word == "true" || word == "false")
        return word == "true";
    if (word == "null")
        return nullptr;
    if (std::optional<double> n = scriptNumber(word))
        return *n;
    if (!word.empty() && (word.front() == '[' || word.front() == '{'))
    {
        // Text that fails to parse falls through to a bare word. For a script read by
        // parseScenario() this does not come up, since takeComparison() refuses a bad list or
        // record.
        std::string error;
        if (std::optional<Value> parsed = parseJson(word, {}, error))
            return std::move(*parsed);
    }
    return word;
}

// The state of one run: whether the scene was started, which fingers are down and the failures so
// far. It keeps references to the script and the host, so both must outlive it.
class Runner
{
  public:
    Runner(const Scenario& scenario, const ScenarioHost& host) : scenario_(scenario), host_(host) {}

    // Plays the lines in order. Setup lines run without starting the scene, so those at the top
    // act before it loads, while the first other line starts it. Only an Abort turns into a
    // recorded failure here; another exception passes on to the caller of runScenario().
    ScenarioResult run()
    {
        for (const ScenarioCommand& command : scenario_.commands)
        {
            try
            {
                if (!command.isSetup())
                    ensureStarted();
                execute(command);
            }
            catch (const Abort& abort)
            {
                fail(command, abort.message);
                return std::move(result_);
            }
        }
        // A script that is empty or holds nothing but setup lines still loads the first scene.
        ensureStarted();
        return std::move(result_);
    }

  private:
    World& world() const { return *host_.world; }

    // Calls the host's start at most once per run. The flag is set first, so a second call returns
    // at once whatever start did.
    void ensureStarted()
    {
        if (started_)
            return;
        started_ = true;
        if (host_.start)
            host_.start();
    }

    // The one place that steps the host; waits, holds and drags all advance time through it.
    void frame()
    {
        ensureStarted();
        host_.step();
    }

    // A count of 0 steps nothing, so `wait 0` leaves the next line in the same frame.
    void frames(int count)
    {
        for (int i = 0; i < count; ++i)
            frame();
    }

    // Records a failure without ending the run; ending it is up to run(). The host is told first
    // because the text is moved into the result afterwards.
    void fail(const ScenarioCommand& command, const std::string& message)
    {
        std::string line =
            scenario_.file + ":" + std::to_string(command.line) + ": " + command.text + ": " + message;
        if (host_.report)
            host_.report(line);
        result_.failures.push_back(std::move(line));
    }

    // -- objects and values --

    GameObject* requireObject(const std::string& text) const
    {
        // An inactive object is refused just like a missing one, so a script cannot touch
        // something that is switched off.
        ObjectPath path = parseObjectPath(text);
        GameObject* object = findObject(world(), path, false);
        if (!object || !object->activeInHierarchy())
            throw Abort{"no active " + path.describeObject()};
        return object;
    }

    // Counts the one-shot plays of a clip in the audio device's events. Without a device the count
    // is 0, so `not played` holds.
    int soundCount(const std::string& clip) const
    {
        std::string name = clip;
        // A whole number is an index into the world's numbered sounds, not a name. An index out of
        // range or an unnamed slot ends the run instead of counting 0, which would let `not
        // played` pass on a mistyped index.
        if (std::optional<long long> index = scriptWholeNumber(clip))
        {
            std::vector<std::string> names = soundNames(world());
            if (*index < 0 || *index >= static_cast<long long>(names.size()) ||
                names[static_cast<size_t>(*index)].empty())
                throw Abort{"no sound clip " + clip + " in the game's numbered sounds"};
            name = names[static_cast<size_t>(*index)];
        }
        AudioDevice* audio = world().service<AudioDevice>();
        int count = 0;
        if (audio)
            for (const AudioEvent& event : audio->events())
                if (event.kind == AudioEvent::Kind::PlayOneShot && event.clip == name)
                    ++count;
        return count;
    }

    /// Files matching a pattern inside a user folder ("data" or "pictures", for the messages).
    static int fileCount(const std::string& pattern, const fs::path& folder, const std::string& which)
    {
        std::vector<std::string> parts;
        std::stringstream split(pattern);
        std::string part;
        while (std::getline(split, part, '/'))
            parts.push_back(part);
        // A leading or doubled slash gives an empty part: "a//b" splits into "a", "" and "b".
        // Refusing these along with "." and ".." means each part left must match the name of an
        // entry, as countMatches() expects.
        for (const std::string& p : parts)
            if (p.empty() || p == "." || p == "..")
                throw Abort{"'" + pattern + "' is not a pattern inside the user's " + which + " folder"};
        if (pattern.front() == '/' || parts.empty())
            throw Abort{"'" + pattern + "' is not a pattern inside the user's " + which + " folder"};
        // Fails the line instead of counting 0, so `not exists` cannot pass merely because the
        // host named no folder.
        if (folder.empty())
            throw Abort{"this run has no user " + which + " folder"};
        return countMatches(folder, parts, 0);
    }

    // Tests a condition against the present state without stepping a frame, so `wait until` can
    // repeat it. An unreadable field comes back as not held, but a bad sound index or file pattern
    // throws Abort, which ends the run even under `expect`.
    Outcome evaluate(const ScenarioCondition& condition) const
    {
        switch (condition.kind)
        {
        case ScenarioCondition::Kind::Sound:
        {
            int count = soundCount(condition.subject);
            std::string actual = "played " + std::to_string(count) + " time" + (count == 1 ? "" : "s");
            // Reading the number without a check relies on takeStateOrCount() having accepted only
            // whole numbers; a condition built by hand must keep to that.
            if (condition.count)
                return {compareNumbers(count, condition.op, *scriptNumber(condition.value), 0), actual};
            // Both states in one test: for "not played" with a count of 0 the two sides are false
            // and false, so the condition holds.
            return {(count > 0) == (condition.op == "played"), actual};
        }
        case ScenarioCondition::Kind::Log:
        {
            bool found = false;
            // Each log line is searched by itself and case-sensitively, so a text that runs over
            // two lines is not found.
            for (const log::Line& line : log::history())
                found = found || line.text.find(condition.subject) != std::string::npos;
            return {found == (condition.op == "contains"), found ? "found in the log" : "not in the log"};
        }
        case ScenarioCondition::Kind::File:
        case ScenarioCondition::Kind::Picture:
        {
            const bool data = condition.kind == ScenarioCondition::Kind::File;
            int count = fileCount(condition.subject, data ? host_.userData : host_.userPictures,
                                  data ? "data" : "pictures");
            std::string actual = std::to_string(count) + " matching file" + (count == 1 ? "" : "s");
            if (condition.count)
                return {compareNumbers(count, condition.op, *scriptNumber(condition.value), 0), actual};
            return {(count > 0) == (condition.op == "exists"), actual};
        }
        case ScenarioCondition::Kind::Compare:
            break;
        }
        Value actual;
        // A missing object or field is an ordinary "not held" instead of an Abort. This lets `wait
        // until` wait for an object that does not exist yet and lets the run go on after a failed
        // `expect`. It also means `!=` does not hold for a missing field.
        try
        {
            actual = readValue(world(), parseObjectPath(condition.subject));
        }
        catch (const QueryError& missing)
        {
            return {false, missing.what()};
        }
        Value expected = valueOf(condition.value);
        const std::string& op = condition.op;
        bool held = false;
        // Equality works for all kinds of values, with `!=` as the exact opposite of `==`, slack
        // included. The ordering operators need a number on both sides.
        if (op == "==" || op == "~=")
            held = sameValue(actual, expected, op, condition.tolerance);
        else if (op == "!=")
            held = !sameValue(actual, expected, "==", 0);
        else if (actual.isNumber() && expected.isNumber())
            held = compareNumbers(actual.asDouble(), op, expected.asDouble(), 0);
        else
            return {false, writeJson(actual) + " (not a number)"};
        return {held, writeJson(actual)};
    }

    // -- touches --

    Vec2 screenPoint(const ScenarioPoint& point) const
    {
        // Script y counts down from the top, so it is flipped with the current screen height: y
        // 100 on a screen 1920 high becomes 1820.
        if (point.path.empty())
            return {point.x, static_cast<float>(world().screen().height) - point.y};
        GameObject* object = requireObject(point.path);
        // The position is the fallback. A RectTransform wins over a sprite, so an object with both
        // is touched at its rectangle.
        Vec3 centre = object->transform().position();
        if (auto* rect = object->getComponent<RectTransform>())
            centre = visibleCentre(*rect);
        else if (auto* sprite = object->getComponent<SpriteRenderer>())
            centre = sprite->bounds().center;
        // The centre is a world point whichever way it was found, so a path needs a main camera;
        // plain X Y coordinates do not.
        Camera* camera = Camera::main(world());
        if (!camera)
            throw Abort{"no main camera to find the screen point of '" + object->path() + "'"};
        return camera->worldToScreenPoint(centre).xy();
    }

    /// The world centre of the part of a rectangle that its clips let show (of the whole rectangle when
    /// none of it shows).
    static Vec3 visibleCentre(const RectTransform& rect)
    {
        // A button half scrolled out of its list is touched in the middle of the half that shows,
        // since the middle of the whole could lie outside the clip. The depth still comes from the
        // whole rectangle.
        Vec3 centre = rect.worldCenter();
        std::optional<Rect> shown = ClipRect::shownPart(rect);
        if (!shown)
            return centre;
        return {shown->x + shown->width / 2, shown->y + shown->height / 2, centre.z};
    }

    // Queues the event without stepping, so touches from consecutive untimed lines reach the same
    // frame. It also keeps fingers_ in step, so touches should go through here and not straight to
    // the input.
    void push(PointerInput::Kind kind, int finger, Vec2 at)
    {
        world().input().push({kind, finger, at, false});
        if (kind == PointerInput::Kind::Up)
            fingers_.erase(finger);
        else
            fingers_[finger] = at;
    }

    // Moves in equal steps, one per frame. From x 0 to 100 in 4 frames gives 25, 50, 75 and 100:
    // the start is left out because the finger is already there. A count of 0 pushes nothing.
    void glide(int finger, Vec2 from, Vec2 to, int count)
    {
        for (int i = 1; i <= count; ++i)
        {
            float t = static_cast<float>(i) / static_cast<float>(count);
            push(PointerInput::Kind::Move, finger, from + (to - from) * t);
            frame();
        }
    }

    // Moving or lifting a finger that was never put down, or is already up, ends the run.
    Vec2 fingerAt(int finger) const
    {
        auto it = fingers_.find(finger);
        if (it == fingers_.end())
            throw Abort{"finger " + std::to_string(finger) + " is not down"};
        return it->second;
    }

    // -- lines --

    void execute(const ScenarioCommand& command)
    {
        switch (command.verb)
        {
        case Verb::Wait:
            frames(command.frames);
            break;
        case Verb::WaitUntil:
            // The test comes before the frame, so a condition that already holds takes no time. A
            // timeout of 2 frames tests three times and steps twice.
            for (int waited = 0;; ++waited)
            {
                Outcome outcome = evaluate(command.condition);
                if (outcome.held)
                    break;
                if (waited >= command.frames)
                    throw Abort{"still not true after " + std::to_string(command.frames) +
                                " frames; actual: " + outcome.actual};
                frame();
            }
            break;
        case Verb::TouchDown:
            push(PointerInput::Kind::Down, command.finger, screenPoint(command.to));
            break;
        case Verb::TouchMove:
        {
            // Looked up even when no glide follows, so that a move of a finger that is not down
            // fails.
            Vec2 from = fingerAt(command.finger);
            Vec2 to = screenPoint(command.to);
            if (command.frames > 0)
                glide(command.finger, from, to, command.frames);
            else
                push(PointerInput::Kind::Move, command.finger, to);
            break;
        }
        case Verb::TouchUp:
            // `touch up` names no point; the finger lifts where it was last put.
            push(PointerInput::Kind::Up, command.finger, fingerAt(command.finger));
            break;
        case Verb::Tap:
        case Verb::Press:
        case Verb::Hold:
        {
            // The point is found once, before the touch, so an object that moves while held is not
            // followed.
            Vec2 at = screenPoint(command.to);
            push(PointerInput::Kind::Down, kScriptFinger, at);
            // Taps and presses carry 0 frames. At least one must pass between down and up, or both
            // would arrive in the same frame. The up is seen by the next frame stepped.
            frames(std::max(1, command.frames));
            push(PointerInput::Kind::Up, kScriptFinger, at);
            break;
        }
        case Verb::Drag:
        {
            // Both ends are found before the finger goes down, so a target that shifts because of
            // the drag is not followed.
            Vec2 from = screenPoint(command.from);
            Vec2 to = screenPoint(command.to);
            push(PointerInput::Kind::Down, kScriptFinger, from);
            // Lets the scene see the finger down at the start before it moves; a drag of 30 frames
            // therefore takes 31.
            frame();
            glide(kScriptFinger, from, to, command.frames);
            push(PointerInput::Kind::Up, kScriptFinger, to);
            break;
        }
        case Verb::Expect:
        {
            // Recorded without a throw, so one run can report several failed expectations.
            Outcome outcome = evaluate(command.condition);
            if (!outcome.held)
                fail(command, "actual: " + outcome.actual);
            break;
        }
        case Verb::Dump:
            if (!writeDump(world(), host_.outDir / command.args[0]))
                throw Abort{"cannot write " + (host_.outDir / command.args[0]).string()};
            break;
        case Verb::Screenshot:
            if (!host_.screenshot)
                throw Abort{"nothing draws in this run, so there is no frame to save"};
            if (!host_.screenshot(host_.outDir / command.args[0]))
                throw Abort{"cannot write " + (host_.outDir / command.args[0]).string()};
            break;
        case Verb::Call:
            call(command);
            break;
        case Verb::Key:
            if (!host_.key || !host_.key(command.args[0]))
                throw Abort{"this run has no keyboard"};
            break;
        case Verb::Window:
            // The numbers convert without a check because parseLine() wrote them itself, each from
            // 1 to 8192.
            if (!host_.resize || !host_.resize({std::stoi(command.args[0]), std::stoi(command.args[1])}))
                throw Abort{"this run cannot change its window's size"};
            break;
        // What remains are the verbs that isSetup() lists. A new device control needs a case in
        // both places.
        default:
            setup(command);
            break;
        }
    }

    void call(const ScenarioCommand& command)
    {
        // The target holds object, component and operation in one path. With two segments these
        // are the component and the operation; with one, the path's own name is the component type
        // and the segment is the operation.
        ObjectPath path = parseObjectPath(command.args[0]);
        std::string typeName = path.segments.size() == 2 ? path.segments[0].name : path.name;
        std::string operationName = path.segments.back().name;
        // Leaves just the object part for the lookup and the message, so it must come after both
        // names are read.
        path.segments.clear();
        GameObject* object = findObject(world(), path, false);
        if (!object || !object->activeInHierarchy())
            throw Abort{"no active " + path.describeObject()};
        Component* component = object->getComponent(std::string_view(typeName));
        if (!component || !component->typeInfo())
            throw Abort{"'" + object->path() + "' has no component '" + typeName + "'"};
        const OperationInfo* operation = component->typeInfo()->operation(operationName);
        if (!operation)
            throw Abort{"'" + typeName + "' has no operation '" + operationName + "'"};
        bool hasArgument = command.args.size() > 1;
        const std::string word = hasArgument ? command.args[1] : std::string();
        OperationArg argument;
        auto bad = [&]
        { return Abort{"'" + operationName + "' takes another argument than '" + word + "'"}; };
        // True when the two disagree: an operation without an argument was given one, or one that
        // needs it got none.
        if ((operation->argument == ArgKind::None) == hasArgument)
            throw bad();
        switch (operation->argument)
        {
        case ArgKind::None:
            break;
        case ArgKind::Bool:
            // The argument's kind is known only now, from the operation, so the word is checked
            // here and not when the script is read.
            if (word != "true" && word != "false")
                throw bad();
            argument = word == "true";
            break;
        case ArgKind::Int:
            if (!scriptWholeNumber(word))
                throw bad();
            argument = static_cast<int>(*scriptWholeNumber(word));
            break;
        case ArgKind::Float:
            if (!scriptNumber(word))
                throw bad();
            argument = static_cast<float>(*scriptNumber(word));
            break;
        case ArgKind::String:
            argument = scriptText(word);
            break;
        }
        // Runs at once, between frames, so the next line already sees its effect.
        operation->invoke(*component, argument);
    }

    // These lines may run before the first scene exists, so they use the world and its services
    // and no scene objects. Words are taken without checks because parseLine() has fixed their
    // number and form.
    void setup(const ScenarioCommand& command)
    {
        const std::vector<std::string>& args = command.args;
        switch (command.verb)
        {
        case Verb::PrefSet:
        {
            PreferenceStore* store = world().service<PreferenceStore>();
            if (!store)
                throw Abort{"no preference store"};
            store->setInt(args[0], static_cast<int>(*scriptWholeNumber(args[1])));
            break;
        }
        case Verb::Permission:
        {
            // The cast gives null both when the service is absent and when it is of another kind,
            // so one test covers both; the other scripted devices below do the same.
            auto* permissions = dynamic_cast<HeadlessPermissions*>(world().service<Permissions>());
            if (!permissions)
                throw Abort{"permissions are only scripted in headless runs"};
            // "granted" and "revoked" set the present state, while "grant", "deny" and "silent"
            // choose the mode.
            if (args[0] == "granted" || args[0] == "revoked")
                permissions->setGranted(args[0] == "granted");
            else
                permissions->setMode(args[0] == "grant"  ? HeadlessPermissions::Mode::Grant
                                     : args[0] == "deny" ? HeadlessPermissions::Mode::Deny
                                                         : HeadlessPermissions::Mode::Silent);
            break;
        }
        case Verb::Camera:
        {
            auto* camera = dynamic_cast<HeadlessCamera*>(world().service<CameraDevice>());
            if (!camera)
                throw Abort{"the camera is only scripted in headless runs"};
            if (args[0] == "none")
                camera->setNone();
            else if (args[0] == "frames")
                camera->setFrames(args[1]);
            else
                camera->setRotation(static_cast<int>(*scriptWholeNumber(args[1])));
            break;
        }
        case Verb::Gallery:
        {
            auto* gallery = dynamic_cast<RefusableGallery*>(world().service<Gallery>());
            if (!gallery)
                throw Abort{"the gallery is only scripted in headless runs"};
            gallery->setRefusing(args[0] == "refuse");
            break;
        }
        case Verb::Clock:
        {
            auto* clock = dynamic_cast<ScriptedClock*>(world().service<Clock>());
            if (!clock)
                throw Abort{"the clock is only scripted in headless runs"};
            clock->set(scriptLocalTime(args[0], args[1]));
            break;
        }
        case Verb::Seed:
            // The cast to unsigned keeps the value, since parseLine() refuses negative seeds.
            world().random().seed(static_cast<std::uint64_t>(*scriptWholeNumber(args[0])));
            break;
        case Verb::StartupScreen:
            world().setStartupScreenShowing(args[0] == "on");
            break;
        default:
            break;
        }
    }

    // Tap, press, hold and drag share finger 0 with `touch down 0`: a tap replaces that finger's
    // entry and then removes it. To keep a finger down across a tap, a script uses another id.
    static constexpr int kScriptFinger = 0;

    const Scenario& scenario_;
    const ScenarioHost& host_;
    ScenarioResult result_;
    bool started_ = false;
    // Last pushed position of each finger that is down; an entry goes when its finger lifts.
    std::map<int, Vec2> fingers_;
};

} // namespace

// Each call starts with fresh run state, but the host's world stays as the run left it.
ScenarioResult runScenario(const Scenario& scenario, const ScenarioHost& host)
{
    return Runner(scenario, host).run();
}

} // namespace engine
