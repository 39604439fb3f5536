// Design note: parsing checks every line up front (verbs, word counts, numbers, path syntax), so a bad
// script fails before the game starts; paths are resolved only when their line runs, because objects come
// and go. A path reads as ROOT(/k)*(.segment([i])*)*: ROOT is a name (quoted when it holds spaces), a
// `#Type`, or one of the unquoted words game, scene, pref, music. Every value read is JSON (vectors are
// lists, records are objects), so one comparison serves fields, placement and clocks alike. Script
// pixels have their origin at the top-left and become the engine's bottom-left pixels when pushed.
#include "scenario/Scenario.h"

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/reflect/Dump.h"
#include "engine/reflect/Registry.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/RectTransform.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <iomanip>
#include <map>
#include <optional>
#include <sstream>

namespace engine
{

namespace fs = std::filesystem;
using nlohmann::json;
using Verb = ScenarioCommand::Verb;

// Tells which commands run without starting the game. Runner::run starts it before the first
// command for which this is false, so setup lines at the top of a script take effect before the
// game's first frame. The same lines further down still work, but then they act on a running game.
// A verb not listed here falls into default and starts the game.
bool ScenarioCommand::isSetup() const
{
    switch (verb)
    {
    case Verb::PrefSet:
    case Verb::Permission:
    case Verb::Camera:
    case Verb::Clock:
    case Verb::Seed:
    case Verb::StartupScreen:
        return true;
    default:
        return false;
    }
}

namespace
{

// ---- words and values ----

/// Splits at white space; double quotes and brackets group (and stay in the word), \" escapes a quote.
std::vector<std::string> splitWords(const std::string& line)
{
    std::vector<std::string> words;
    std::string word;
    bool quoted = false;
    bool inWord = false;
    int brackets = 0;
    for (size_t i = 0; i < line.size(); ++i)
    {
        char c = line[i];
        if (!quoted && (c == '[' || c == '{'))
            ++brackets;
        else if (!quoted && (c == ']' || c == '}'))
            --brackets;
        // Only white space outside quotes and brackets ends a word, so `== [1, 2]` gives `==` and
        // `[1, 2]`. Further spaces push nothing, because inWord is false after the first. The cast
        // is needed since isspace takes no negative values, which a plain char can hold for bytes
        // above 127.
        if (!quoted && brackets <= 0 && std::isspace(static_cast<unsigned char>(c)))
        {
            if (inWord)
                words.push_back(word);
            word.clear();
            inWord = false;
            continue;
        }
        inWord = true;
        // Inside quotes a backslash and the character after it are copied together, so an escaped
        // quote does not end the quoting. The backslash stays in the word until unquote or
        // parsePath drops it.
        if (c == '\\' && quoted && i + 1 < line.size())
        {
            word += c;
            word += line[++i];
            continue;
        }
        if (c == '"')
            quoted = !quoted;
        word += c;
    }
    // An open quote or bracket swallows the rest of the line into one word. Reporting it here
    // names the real cause, where a later step could only complain about a word that seems to be
    // absent.
    if (quoted)
        throw std::invalid_argument("a quote is not closed");
    if (brackets > 0)
        throw std::invalid_argument("a bracket is not closed");
    if (inWord)
        words.push_back(word);
    return words;
}

// Looks at the outer characters only. `"Shop"/0` does not count as quoted, since it ends in 0, and
// a lone quote mark fails the length test.
bool isQuoted(const std::string& word)
{
    return word.size() >= 2 && word.front() == '"' && word.back() == '"';
}

std::string unquote(const std::string& word)
{
    if (!isQuoted(word))
        return word;
    std::string out;
    for (size_t i = 1; i + 1 < word.size(); ++i)
    {
        // In `"a\"b"` the backslash is skipped and the quote after it is copied, which gives a"b.
        // The limit i + 2 keeps the skip from landing on the closing quote.
        if (word[i] == '\\' && i + 2 < word.size())
            ++i;
        out += word[i];
    }
    return out;
}

// Accepts a word only when strtod uses it up to the last character, so `5s` and `12abc` are not
// numbers. Infinity, nan and values too large for a double are refused as well, so callers get a
// finite value or nothing.
std::optional<double> number(const std::string& word)
{
    if (word.empty())
        return std::nullopt;
    char* end = nullptr;
    double value = std::strtod(word.c_str(), &end);
    if (end != word.c_str() + word.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Goes by the spelling as well as the value: 5 and -3 pass, while 5.0 and 1e3 are refused although
// they are whole.
std::optional<long long> wholeNumber(const std::string& word)
{
    std::optional<double> value = number(word);
    if (!value || std::floor(*value) != *value || word.find_first_of(".eE") != std::string::npos)
        return std::nullopt;
    return static_cast<long long>(*value);
}

/// "2.5s", "30f", or a bare number of seconds, as frames.
std::optional<int> duration(const std::string& word, bool bareAllowed)
{
    if (word.empty())
        return std::nullopt;
    char unit = word.back();
    // The last letter picks the unit. Frames have to be whole, so `30f` gives 30 and `1.5f` is
    // refused, and the upper limit keeps the cast to int in range.
    if (unit == 'f')
    {
        std::optional<long long> frames = wholeNumber(word.substr(0, word.size() - 1));
        if (frames && *frames >= 0 && *frames <= 100000000)
            return static_cast<int>(*frames);
        return std::nullopt;
    }
    // Without an s the whole word is read as seconds, which counts only where bareAllowed is set:
    // `wait 2` means two seconds, but a timeout after a condition has to spell out its unit.
    std::optional<double> seconds = number(unit == 's' ? word.substr(0, word.size() - 1) : word);
    if (!seconds || *seconds < 0 || *seconds > 1e6 || (unit != 's' && !bareAllowed))
        return std::nullopt;
    // Rounds to the nearest frame, so a very short time can come out as 0 frames.
    return static_cast<int>(std::lround(*seconds * kScenarioFps));
}

/// A value as written: "text", true/false/null, a number, a JSON list or record, or a bare word.
json valueOf(const std::string& word)
{
    // The order of the tests decides the type. Quotes come first, so `"true"` and `"5"` stay text
    // while the same words without quotes become a boolean and a number. A word that fits none of
    // the tests, such as Shop, falls through to the bottom and is text too.
    if (isQuoted(word))
        return unquote(word);
    if (word == "true" || word == "false")
        return word == "true";
    if (word == "null")
        return nullptr;
    if (std::optional<double> n = number(word))
        return *n;
    if (!word.empty() && (word.front() == '[' || word.front() == '{'))
    {
        // The false argument makes a failed parse return a discarded value instead of throwing;
        // the word is then kept as text.
        json parsed = json::parse(word, nullptr, false);
        if (!parsed.is_discarded())
            return parsed;
    }
    return word;
}

// ---- paths ----

struct Segment
{
    // The part after one dot, with its bracketed numbers kept apart: `items[2][0]` has the name
    // items and the indices 2 and 0.
    std::string name;
    std::vector<int> indices;
};

// The parsed form of a script path. For `#Image/1.color.a` root is Type, name is Image, children
// holds 1, and the segments are color and a. Commands keep the text instead of this struct and
// parse it again when they run.
struct Path
{
    enum class Root
    {
        Name,
        Type,
        Game,
        Scene,
        Pref,
        Music
    };
    Root root = Root::Name;
    /// Object name, type name or preference key.
    std::string name;
    // Child positions to step down from the root object, in order. Stays empty for game, scene,
    // pref and music, because those words count as special only when a dot follows.
    std::vector<int> children;
    std::vector<Segment> segments;
};

// Reads the digits at pos and leaves pos on the first character after them. At most six digits are
// accepted, so stoi cannot overflow; it would throw out_of_range then, which parseScenario does
// not catch.
int readIndex(const std::string& text, size_t& pos)
{
    size_t start = pos;
    while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])))
        ++pos;
    if (start == pos || pos - start > 6)
        throw std::invalid_argument("expected a child or list index in '" + text + "'");
    return std::stoi(text.substr(start, pos - start));
}

// Reads from left to right with pos as the one cursor: the root, then child numbers, then dotted
// segments. Errors are thrown as invalid_argument, which parseScenario turns into a syntax error
// with the line's number. The commands that parse a path again at run time pass text that has been
// through here once.
Path parsePath(const std::string& text)
{
    Path path;
    size_t pos = 0;
    bool quoted = false;
    if (text.empty())
        throw std::invalid_argument("expected a path");
    if (text[0] == '"')
    {
        quoted = true;
        // A quoted name may hold dots and slashes, which would end an unquoted one. Backslashes
        // are dropped on the way, so path.name is the plain object name.
        for (pos = 1; pos < text.size() && text[pos] != '"'; ++pos)
        {
            if (text[pos] == '\\' && pos + 1 < text.size())
                ++pos;
            path.name += text[pos];
        }
        if (pos >= text.size())
            throw std::invalid_argument("a quote is not closed in '" + text + "'");
        ++pos;
    }
    else
    {
        if (text[0] == '#')
        {
            path.root = Path::Root::Type;
            pos = 1;
        }
        size_t start = pos;
        while (pos < text.size() && text[pos] != '.' && text[pos] != '/')
            ++pos;
        path.name = text.substr(start, pos - start);
    }
    if (path.name.empty())
        throw std::invalid_argument("no object name in '" + text + "'");
    if (!quoted && path.root == Path::Root::Name)
    {
        static const std::map<std::string, Path::Root> special = {{"game", Path::Root::Game},
                                                                  {"scene", Path::Root::Scene},
                                                                  {"pref", Path::Root::Pref},
                                                                  {"music", Path::Root::Music}};
        // The four words are special only when unquoted and followed by a dot. `game.time` reads
        // the clock, while `"game".active` and `game/0.active` look for an object called game.
        if (auto it = special.find(path.name); it != special.end() && pos < text.size() && text[pos] == '.')
        {
            path.root = it->second;
            if (path.root == Path::Root::Pref)
            {
                // The key is the whole rest of the text, dots and brackets included:
                // `pref.level.best` has the key level.best and no segments.
                path.name = text.substr(pos + 1);
                if (path.name.empty())
                    throw std::invalid_argument("no preference key in '" + text + "'");
                return path;
            }
        }
    }
    while (pos < text.size() && text[pos] == '/')
    {
        ++pos;
        path.children.push_back(readIndex(text, pos));
    }
    while (pos < text.size() && text[pos] == '.')
    {
        Segment segment;
        size_t start = ++pos;
        while (pos < text.size() && text[pos] != '.' && text[pos] != '[')
            ++pos;
        segment.name = text.substr(start, pos - start);
        if (segment.name.empty())
            throw std::invalid_argument("an empty field name in '" + text + "'");
        while (pos < text.size() && text[pos] == '[')
        {
            ++pos;
            segment.indices.push_back(readIndex(text, pos));
            if (pos >= text.size() || text[pos] != ']')
                throw std::invalid_argument("expected ']' in '" + text + "'");
            ++pos;
        }
        path.segments.push_back(std::move(segment));
    }
    // The loops above stop at a character they cannot use, so whatever remains is an error. In
    // `Shop/0x` and in `Shop.list[0]x` that is the x.
    if (pos != text.size())
        throw std::invalid_argument("unexpected '" + text.substr(pos) + "' in '" + text + "'");
    // These roots offer single values with nothing inside to walk into, so exactly one segment is
    // accepted. Preference paths have returned earlier and do not get here.
    if (path.root != Path::Root::Name && path.root != Path::Root::Type && path.segments.size() != 1)
        throw std::invalid_argument("expected " + path.name + ".FIELD in '" + text + "'");
    return path;
}

// True when the path ends at an object with no field after it. Touch points and `press` need this,
// since they go on to find the object's place on the screen.
bool isObjectPath(const Path& path)
{
    return (path.root == Path::Root::Name || path.root == Path::Root::Type) && path.segments.empty();
}

// ---- parsing lines ----

const char* const kCompareOps[] = {"==", "!=", "<", "<=", ">", ">=", "~="};

bool isCompareOp(const std::string& word)
{
    for (const char* op : kCompareOps)
        if (word == op)
            return true;
    return false;
}

// Hands out the words of one line from left to right. The take methods check a word and move past
// it, or throw invalid_argument with what they expected. parseLine calls finish at the end, so
// surplus words are errors too. next_ only grows, so a word that has been taken cannot be looked
// at again; use peek to decide first.
class LineParser
{
  public:
    LineParser(std::vector<std::string> words) : words_(std::move(words)) {}

    bool done() const { return next_ >= words_.size(); }
    // Past the end this refers to a static empty string, so callers can compare the result without
    // asking done first. No real word is empty, because splitWords pushes none.
    const std::string& peek() const
    {
        static const std::string none;
        return done() ? none : words_[next_];
    }
    std::string take(const char* what)
    {
        if (done())
            throw std::invalid_argument(std::string("expected ") + what);
        return words_[next_++];
    }
    void finish()
    {
        if (!done())
            throw std::invalid_argument("unexpected '" + peek() + "'");
    }
    double takeNumber(const char* what)
    {
        std::string word = take(what);
        std::optional<double> value = number(word);
        if (!value)
            throw std::invalid_argument(std::string("expected ") + what + ", not '" + word + "'");
        return *value;
    }
    int takeFrames(const char* what)
    {
        std::string word = take(what);
        std::optional<int> frames = duration(word, true);
        if (!frames)
            throw std::invalid_argument(std::string("expected ") + what + " (2.5s or 30f), not '" + word +
                                        "'");
        return *frames;
    }
    int takeFinger()
    {
        std::string word = take("a finger id");
        std::optional<long long> id = wholeNumber(word);
        if (!id || *id < 0 || *id > 100000)
            throw std::invalid_argument("expected a finger id, not '" + word + "'");
        return static_cast<int>(*id);
    }
    // Takes one word for an object (`@Shop/0`) or two numbers for pixels. A filled path marks the
    // object form; screenPoint goes by that and then ignores x and y.
    ScenarioPoint takePoint()
    {
        ScenarioPoint point;
        if (!peek().empty() && peek()[0] == '@')
        {
            point.path = take("a point").substr(1);
            if (!isObjectPath(parsePath(point.path)))
                throw std::invalid_argument("expected an object path after '@'");
            return point;
        }
        point.x = static_cast<float>(takeNumber("X"));
        point.y = static_cast<float>(takeNumber("Y"));
        return point;
    }
    std::string takeObjectPath()
    {
        std::string word = take("an object path");
        if (!isObjectPath(parsePath(word)))
            throw std::invalid_argument("expected an object path, not '" + word + "'");
        return word;
    }

    // The first word picks the kind: sound, log, file, or else a path to compare. A path here has
    // to carry a field or a preference key, so it cannot be mistaken for one of the three bare
    // words. Words after the condition are left for the caller, which is how `wait until` finds
    // its timeout.
    ScenarioCondition takeCondition()
    {
        ScenarioCondition condition;
        std::string first = take("a condition");
        // Shared by sound and file. `~=` is refused because counts are exact. The number stays
        // text, and evaluate converts it again without a test, relying on the check made here.
        auto takeCount = [&]
        {
            condition.count = true;
            condition.op = take("a comparison");
            if (!isCompareOp(condition.op) || condition.op == "~=")
                throw std::invalid_argument("expected ==, !=, <, <=, > or >= after count");
            std::string n = take("a count");
            if (!wholeNumber(n))
                throw std::invalid_argument("expected a count, not '" + n + "'");
            condition.value = n;
        };
        if (first == "sound")
        {
            condition.kind = ScenarioCondition::Kind::Sound;
            condition.subject = unquote(take("a clip name or sound index"));
            // `not played` arrives as two words. The second is taken inside the test, and the pair
            // becomes the single op "not played".
            std::string word = take("played, not played or count");
            if (word == "count")
                takeCount();
            else if (word == "played")
                condition.op = "played";
            else if (word == "not" && take("played") == "played")
                condition.op = "not played";
            else
                throw std::invalid_argument("expected played, not played or count");
        }
        else if (first == "log")
        {
            condition.kind = ScenarioCondition::Kind::Log;
            std::string word = take("contains");
            if (word == "not")
                word = "not " + take("contains");
            if (word != "contains" && word != "not contains")
                throw std::invalid_argument("expected log contains \"TEXT\"");
            condition.op = word;
            condition.subject = unquote(take("the text"));
        }
        else if (first == "file")
        {
            condition.kind = ScenarioCondition::Kind::File;
            condition.subject = take("a file pattern");
            std::string word = take("exists, not exists or count");
            if (word == "count")
                takeCount();
            else if (word == "exists")
                condition.op = "exists";
            else if (word == "not" && take("exists") == "exists")
                condition.op = "not exists";
            else
                throw std::invalid_argument("expected exists, not exists or count");
        }
        else
        {
            Path path = parsePath(first);
            // A preference path is the one kind allowed to have no segment, because its key is
            // held in path.name.
            if (path.segments.empty() && path.root != Path::Root::Pref)
                throw std::invalid_argument("expected PATH.FIELD, not '" + first + "'");
            condition.subject = first;
            condition.op = take("a comparison");
            if (!isCompareOp(condition.op))
                throw std::invalid_argument("expected ==, !=, <, <=, >, >= or ~=, not '" + condition.op +
                                            "'");
            condition.value = take("a value");
            // valueOf would take a broken list for plain text and the comparison would just fail,
            // so the mistake is reported here, before the run.
            if (!condition.value.empty() && (condition.value[0] == '[' || condition.value[0] == '{') &&
                json::parse(condition.value, nullptr, false).is_discarded())
                throw std::invalid_argument("'" + condition.value + "' is not a valid list or record");
            // A number after `~=` is the tolerance, and its sign is dropped. In `wait until
            // Ball.position.x ~= 5 0.1 3s` the 0.1 is taken here, while 3s is not a number and
            // stays behind for the timeout.
            if (condition.op == "~=" && !done() && number(peek()))
                condition.tolerance = std::fabs(*number(take("a tolerance")));
        }
        return condition;
    }

  private:
    std::vector<std::string> words_;
    size_t next_ = 0;
};

// Runs twice on the same words: parseLine calls it to reject a bad date early and drops the
// result, and setup calls it again to set the clock.
std::tm parseLocalTime(const std::string& date, const std::string& time)
{
    std::tm local{};
    std::istringstream in(date + " " + time);
    in >> std::get_time(&local, "%Y-%m-%d %H:%M:%S");
    if (in.fail())
        throw std::invalid_argument("expected clock set YYYY-MM-DD HH:MM:SS");
    // -1 leaves it to the C time functions to work out whether daylight saving applies on that
    // date; the 0 from the empty tm would state that it does not.
    local.tm_isdst = -1;
    return local;
}

// Refuses names that would lead out of the output folder once joined to it. `shots/a.png` passes.
// `/a.png` would replace the folder in the join and `../a.png` would climb above it. A backslash
// is refused because it separates folders on some platforms.
bool isSafeOutputName(const std::string& name)
{
    if (name.empty() || name.front() == '/')
        return false;
    std::stringstream parts(name);
    std::string part;
    while (std::getline(parts, part, '/'))
        if (part.empty() || part == "." || part == ".." || part.find('\\') != std::string::npos)
            return false;
    return true;
}

// Turns one line's words into a command. Numbers and mode words are checked here and stored as
// text, and Runner::setup relies on that when it converts them. The line number and the original
// text are added by parseScenario.
ScenarioCommand parseLine(const std::vector<std::string>& words)
{
    // WaitUntil, TouchMove and TouchUp have no entry: `wait` and `touch` each start from one verb,
    // and their cases below change command.verb after reading the next word.
    static const std::map<std::string, Verb> verbs = {
        {"wait", Verb::Wait},     {"tap", Verb::Tap},
        {"hold", Verb::Hold},     {"drag", Verb::Drag},
        {"press", Verb::Press},   {"expect", Verb::Expect},
        {"dump", Verb::Dump},     {"screenshot", Verb::Screenshot},
        {"call", Verb::Call},     {"permission", Verb::Permission},
        {"camera", Verb::Camera}, {"clock", Verb::Clock},
        {"seed", Verb::Seed},     {"startup-screen", Verb::StartupScreen},
        {"pref", Verb::PrefSet},  {"touch", Verb::TouchDown},
        {"key", Verb::Key},
    };
    LineParser line(words);
    std::string verbWord = line.take("a verb");
    auto found = verbs.find(verbWord);
    if (found == verbs.end())
        throw std::invalid_argument("unknown verb '" + verbWord + "'");
    ScenarioCommand command;
    command.verb = found->second;
    switch (command.verb)
    {
    case Verb::Wait:
        if (line.peek() == "until")
        {
            line.take("until");
            command.verb = Verb::WaitUntil;
            command.condition = line.takeCondition();
            // Ten seconds' worth of frames, used when the line gives no timeout.
            command.frames = 10 * kScenarioFps;
            if (!line.done())
            {
                // A bare number is refused here, so a stray number after the condition shows up as
                // an error and is not silently taken for seconds.
                std::optional<int> timeout = duration(line.take("a timeout"), false);
                if (!timeout)
                    throw std::invalid_argument("expected a timeout like 5s or 300f after the condition");
                command.frames = *timeout;
            }
        }
        else
            command.frames = line.takeFrames("a time");
        break;
    case Verb::TouchDown:
    {
        std::string phase = line.take("down, move or up");
        command.finger = line.takeFinger();
        if (phase == "down")
            command.to = line.takePoint();
        else if (phase == "move")
        {
            command.verb = Verb::TouchMove;
            command.to = line.takePoint();
            if (!line.done())
                command.frames = line.takeFrames("a time");
        }
        else if (phase == "up")
            command.verb = Verb::TouchUp;
        else
            throw std::invalid_argument("expected touch down, touch move or touch up");
        break;
    }
    case Verb::Tap:
        command.to = line.takePoint();
        break;
    case Verb::Hold:
        command.to = line.takePoint();
        command.frames = line.takeFrames("a time");
        break;
    case Verb::Drag:
        command.from = line.takePoint();
        command.to = line.takePoint();
        command.frames = line.takeFrames("a time");
        break;
    case Verb::Press:
        command.to.path = line.takeObjectPath();
        break;
    case Verb::PrefSet:
    {
        if (line.take("set") != "set")
            throw std::invalid_argument("expected pref set KEY VALUE");
        command.args.push_back(unquote(line.take("a key")));
        std::string value = line.take("a value");
        if (!wholeNumber(value))
            throw std::invalid_argument("preferences hold whole numbers, not '" + value + "'");
        command.args.push_back(value);
        break;
    }
    case Verb::Expect:
        command.condition = line.takeCondition();
        break;
    case Verb::Dump:
    case Verb::Screenshot:
    {
        std::string name = unquote(line.take("a file name"));
        if (!isSafeOutputName(name))
            throw std::invalid_argument("'" + name + "' is not a file name inside the output folder");
        command.args.push_back(name);
        break;
    }
    case Verb::Call:
    {
        std::string target = line.take("PATH.Component.operation");
        Path path = parsePath(target);
        if (path.root != Path::Root::Name && path.root != Path::Root::Type)
            throw std::invalid_argument("expected PATH.Component.operation");
        // After a type root the component may be left out, since the type names it:
        // `#Button.operation` has one segment and `#Button.Image.operation` has two. A plain name
        // needs both, as in `Shop.Button.operation`.
        size_t wanted = path.root == Path::Root::Type ? 1 : 2;
        if (path.segments.size() != wanted && path.segments.size() != 2)
            throw std::invalid_argument("expected PATH.Component.operation");
        command.args.push_back(target);
        // Which type the argument must have is known only once the operation has been found, so
        // the word is stored unchecked and Runner::call tests it.
        if (!line.done())
            command.args.push_back(line.take("an argument"));
        break;
    }
    case Verb::Key:
    {
        std::string key = line.take("a key name");
        if (key != "escape")
            throw std::invalid_argument("expected key escape");
        command.args.push_back(key);
        break;
    }
    case Verb::Permission:
    {
        std::string mode = line.take("grant, deny, silent, granted or revoked");
        if (mode != "grant" && mode != "deny" && mode != "silent" && mode != "granted" && mode != "revoked")
            throw std::invalid_argument("expected permission grant|deny|silent|granted|revoked");
        command.args.push_back(mode);
        break;
    }
    case Verb::Camera:
    {
        std::string mode = line.take("none, frames or rotation");
        command.args.push_back(mode);
        if (mode == "frames")
            command.args.push_back(unquote(line.take("a folder resource")));
        else if (mode == "rotation")
        {
            std::string degrees = line.take("degrees");
            if (!wholeNumber(degrees))
                throw std::invalid_argument("expected whole degrees, not '" + degrees + "'");
            command.args.push_back(degrees);
        }
        else if (mode != "none")
            throw std::invalid_argument("expected camera none|frames FOLDER|rotation DEGREES");
        break;
    }
    case Verb::Clock:
    {
        if (line.take("set") != "set")
            throw std::invalid_argument("expected clock set YYYY-MM-DD HH:MM:SS");
        std::string date = line.take("a date");
        std::string time = line.take("a time");
        parseLocalTime(date, time);
        command.args = {date, time};
        break;
    }
    case Verb::Seed:
    {
        std::string seed = line.take("a seed");
        // Negative seeds are refused because setup casts the value to an unsigned 64-bit number,
        // where -1 would turn into 18446744073709551615.
        if (!wholeNumber(seed) || *wholeNumber(seed) < 0)
            throw std::invalid_argument("expected a seed, not '" + seed + "'");
        command.args.push_back(seed);
        break;
    }
    case Verb::StartupScreen:
    {
        std::string state = line.take("on or off");
        if (state != "on" && state != "off")
            throw std::invalid_argument("expected startup-screen on|off");
        command.args.push_back(state);
        break;
    }
    default:
        break;
    }
    line.finish();
    return command;
}

// ---- running ----

/// A line that cannot go on; the run ends.
struct Abort
{
    // Printed after the file, line number and script text that Runner::fail puts in front, so it
    // needs to say only what went wrong.
    std::string message;
};

// What evaluate reports: whether the condition held, and what was found, as readable text. Failure
// messages print actual, so it is filled on each way out of evaluate, also when the condition
// held.
struct Outcome
{
    bool held = false;
    std::string actual;
};

// Compares one whole name with one pattern by recursion; ? stands for exactly one character. A
// star is tried first as nothing, then as one more character with the star still in place:
// `s*.txt` fits save.txt by letting the star take a, v and e.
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
    std::error_code ec;
    // The parts are used up, so folder is now the full path they led to. It counts only when it is
    // a regular file; a folder with a matching name adds 0.
    if (index == parts.size())
        return fs::is_regular_file(folder, ec) ? 1 : 0;
    int count = 0;
    // With the error code, a folder that does not exist gives an empty iteration instead of an
    // exception. The count is then 0, so `not exists` holds before the game has created the
    // folder.
    for (const auto& entry : fs::directory_iterator(folder, ec))
    {
        std::string name = entry.path().filename().string();
        // As in a shell, a name starting with a dot is matched only when the pattern part starts
        // with a dot itself; `*` passes it over.
        if (!name.empty() && name[0] == '.' && parts[index][0] != '.')
            continue;
        if (globMatch(parts[index].c_str(), name.c_str()))
            count += countMatches(entry.path(), parts, index + 1);
    }
    return count;
}

bool compareNumbers(double actual, const std::string& op, double expected, double tolerance)
{
    // Gives room for values that went through float: 0.1f widened to double is about 0.1000000015
    // and should still equal 0.1. The room grows with the expected value: at 1000 it is 0.01, and
    // from 1 downwards it stays 0.00001.
    const double slack = 1e-5 * std::max(1.0, std::fabs(expected));
    if (op == "==")
        return std::fabs(actual - expected) <= slack;
    if (op == "!=")
        return std::fabs(actual - expected) > slack;
    // The tiny extra covers rounding at the edge. In doubles, 1.1 minus 1.0 is slightly more than
    // 0.1, yet with a tolerance of 0.1 the two should match.
    if (op == "~=")
        return std::fabs(actual - expected) <= tolerance + 1e-9;
    // The strict comparisons get no slack while `<=` and `>=` do, so a value a hair below the
    // limit satisfies `<` and `==` at once.
    if (op == "<")
        return actual < expected;
    if (op == "<=")
        return actual <= expected + slack;
    if (op == ">")
        return actual > expected;
    return actual >= expected - slack;
}

/// Equality of JSON values with numbers compared as numbers (within tolerance for "~=").
bool sameValue(const json& actual, const json& expected, const std::string& op, double tolerance)
{
    // op matters only for `~=`; any other operator is compared as `==`, and evaluate turns the
    // result round for `!=`. Since op is passed down, the tolerance reaches the numbers inside
    // lists and records: [1, 2] ~= [1.05, 2] with tolerance 0.1 holds.
    if (actual.is_number() && expected.is_number())
        return compareNumbers(actual.get<double>(), op == "~=" ? "~=" : "==", expected.get<double>(),
                              tolerance);
    // Text can be compared with an unquoted word that valueOf has turned into another type: a
    // field holding the text true equals a bare true, because the expected side is put back into
    // its JSON spelling.
    if (actual.is_string() && !expected.is_string())
        return actual.get<std::string>() == (expected.is_null() ? "null" : expected.dump());
    if (actual.is_array() && expected.is_array())
    {
        if (actual.size() != expected.size())
            return false;
        for (size_t i = 0; i < actual.size(); ++i)
            if (!sameValue(actual[i], expected[i], op, tolerance))
                return false;
        return true;
    }
    if (actual.is_object() && expected.is_object())
    {
        // Each expected member has to be present and equal. The size test after the loop then
        // rules out extra members in actual, so the two records have the same members, in whatever
        // order.
        for (auto it = expected.begin(); it != expected.end(); ++it)
            if (!actual.contains(it.key()) || !sameValue(actual[it.key()], it.value(), op, tolerance))
                return false;
        return actual.size() == expected.size();
    }
    return actual == expected;
}

// Carries out a script against the host's world, one command after another. Setup commands act on
// the world and its services directly; before the first other command the game is started, once,
// and its time advances only through frame. A failed expect is noted and the run goes on, while an
// Abort ends it. The scenario and the host are held by reference, so both have to outlive the
// runner.
class Runner
{
  public:
    Runner(const Scenario& scenario, const ScenarioHost& host) : scenario_(scenario), host_(host) {}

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
                // result_ is a member and would be copied without the explicit move. The runner
                // has given its result away after this and is not meant to run twice.
                return std::move(result_);
            }
        }
        // A script made of setup lines alone has met no command that starts the game, so it is
        // started here. After any other script this does nothing.
        ensureStarted();
        return std::move(result_);
    }

  private:
    World& world() const { return *host_.world; }

    void ensureStarted()
    {
        if (started_)
            return;
        // The flag is set whether or not the host supplies a start function; a host without one
        // just gets its frames stepped.
        started_ = true;
        if (host_.start)
            host_.start();
    }

    void frame()
    {
        ensureStarted();
        host_.step();
    }

    void frames(int count)
    {
        for (int i = 0; i < count; ++i)
            frame();
    }

    void fail(const ScenarioCommand& command, const std::string& message)
    {
        std::string line =
            scenario_.file + ":" + std::to_string(command.line) + ": " + command.text + ": " + message;
        // Reported before it is stored, because push_back moves the text away.
        if (host_.report)
            host_.report(line);
        result_.failures.push_back(std::move(line));
    }

    // -- objects and values --

    GameObject* findObject(const Path& path, bool includeInactive) const
    {
        // Finds the root object first and then steps down to children. An active match wins over
        // an inactive one, which is used only when includeInactive is set.
        GameObject* object = nullptr;
        if (path.root == Path::Root::Type)
        {
            GameObject* inactive = nullptr;
            // The callback cannot end the visit, so once an active object is found it returns at
            // once for the remaining ones. The first inactive match is remembered on the way in
            // case no active one turns up.
            world().visit(
                [&](GameObject& candidate)
                {
                    if (object || !candidate.getComponent(std::string_view(path.name)))
                        return;
                    if (candidate.activeInHierarchy())
                        object = &candidate;
                    else if (!inactive)
                        inactive = &candidate;
                });
            if (!object && includeInactive)
                object = inactive;
        }
        else
        {
            object = world().find(path.name);
            if (!object && includeInactive)
            {
                std::vector<GameObject*> all = world().findAll(path.name);
                object = all.empty() ? nullptr : all.front();
            }
        }
        // These steps do not ask whether a child is active, so callers test activeInHierarchy on
        // the result. Once a step finds nothing, the later ones keep the null.
        for (int k : path.children)
            object = object ? object->child(k) : nullptr;
        return object;
    }

    // Used for messages: gives `'Shop'/0/2` or `object with #Button/1`, leaving out the field part
    // of the path.
    static std::string describeRoot(const Path& path)
    {
        std::string text =
            path.root == Path::Root::Type ? "object with #" + path.name : "'" + path.name + "'";
        for (int k : path.children)
            text += "/" + std::to_string(k);
        return text;
    }

    GameObject* requireObject(const std::string& text) const
    {
        Path path = parsePath(text);
        GameObject* object = findObject(path, false);
        if (!object || !object->activeInHierarchy())
            throw Abort{"no active " + describeRoot(path)};
        return object;
    }

    static Component* componentOf(const GameObject& object, const Segment& segment)
    {
        int wanted = segment.indices.empty() ? 0 : segment.indices[0];
        // The countdown runs only when the type name matches, because && stops at a mismatch. For
        // `Image[1]` wanted starts at 1: the first Image lowers it to 0 and is passed over, and
        // the second is returned.
        for (Component* component : object.components())
            if (component->typeName() == segment.name && wanted-- == 0)
                return component;
        return nullptr;
    }

    /// Walks member names and indices into a JSON value; vectors answer x/y/z/w and r/g/b/a.
    static json walk(json value, const std::vector<Segment>& segments, size_t from,
                     const std::vector<int>& firstIndices)
    {
        auto index = [](json& current, int i)
        {
            if (!current.is_array() || i >= static_cast<int>(current.size()))
                throw Abort{"no entry [" + std::to_string(i) + "] in " + current.dump()};
            // The entry is copied before the assignment, because it lives inside current and would
            // be destroyed along with the old value.
            current = json(current[static_cast<size_t>(i)]);
        };
        // The caller has read the field itself, so the brackets written after the field's name are
        // applied before the walk goes on at segment `from`. For `colors[1].a` value starts as the
        // whole list, index 1 picks one colour, and a then picks its entry 3.
        for (int i : firstIndices)
            index(value, i);
        for (size_t s = from; s < segments.size(); ++s)
        {
            const Segment& segment = segments[s];
            static const std::map<std::string, int> axes = {{"x", 0}, {"y", 1}, {"z", 2}, {"w", 3},
                                                            {"r", 0}, {"g", 1}, {"b", 2}, {"a", 3}};
            // A real member goes before the special names, so a record with a member called x
            // answers with that. On a list, count and length give its size, and the axis letters
            // pick an entry by position: `position.y` is entry 1.
            if (value.is_object() && value.contains(segment.name))
                value = json(value[segment.name]);
            else if (value.is_array() && (segment.name == "count" || segment.name == "length"))
                value = value.size();
            else if (value.is_array() && axes.count(segment.name))
                index(value, axes.at(segment.name));
            else
                throw Abort{"no member '" + segment.name + "' in " + value.dump()};
            for (int i : segment.indices)
                index(value, i);
        }
        return value;
    }

    // Answers the names that belong to the object itself. An empty result sends read on to look
    // for a component. As read asks here first, these names hide a component of the same name.
    static std::optional<json> objectField(const GameObject& object, const std::string& name)
    {
        const Transform& t = object.transform();
        // Getting here means the object was found; when it was not, read has answered false
        // already.
        if (name == "exists")
            return true;
        if (name == "active" || name == "activeInHierarchy")
            return object.activeInHierarchy();
        if (name == "activeSelf")
            return object.activeSelf();
        if (name == "name")
            return object.name();
        if (name == "tag")
            return object.tag();
        if (name == "path")
            return object.path();
        if (name == "childCount")
            return object.childCount();
        if (name == "persistent")
            return object.persistent();
        if (name == "position")
            return Codec<Vec3>::write(t.position());
        if (name == "localPosition")
            return Codec<Vec3>::write(t.localPosition());
        if (name == "rotation" || name == "eulerAngles")
            return Codec<Vec3>::write(t.eulerAngles());
        if (name == "localRotation" || name == "localEulerAngles")
            return Codec<Vec3>::write(t.localEulerAngles());
        if (name == "scale" || name == "localScale")
            return Codec<Vec3>::write(t.localScale());
        if (name == "lossyScale")
            return Codec<Vec3>::write(t.lossyScale());
        return std::nullopt;
    }

    /// The value at a PATH.FIELD; throws Abort with what is missing.
    json read(const Path& path) const
    {
        if (path.root == Path::Root::Pref)
        {
            PreferenceStore* store = world().services().preferences.get();
            if (!store)
                throw Abort{"no preference store"};
            // A key that has not been stored reads as null and not as 0, so `expect pref.level ==
            // null` can tell the two apart.
            return store->hasKey(path.name) ? json(store->getInt(path.name)) : json(nullptr);
        }
        if (path.segments.empty())
            throw Abort{"name a field of " + describeRoot(path)};
        const Segment& first = path.segments.front();
        switch (path.root)
        {
        case Path::Root::Game:
            if (first.name == "time")
                return world().time();
            if (first.name == "frame")
                return world().frameCount();
            throw Abort{"game has time and frame"};
        case Path::Root::Scene:
            if (first.name == "name")
                return world().sceneName();
            if (first.name == "time")
                return world().sceneTime();
            if (first.name == "index")
                return world().sceneIndex();
            if (first.name == "loads")
                return world().sceneLoads();
            throw Abort{"scene has name, time, index and loads"};
        case Path::Root::Music:
            if (first.name == "current")
                return currentMusic(world());
            throw Abort{"music has current"};
        default:
            break;
        }

        // These three ask about an object that may be switched off, so the search takes inactive
        // ones too. `Shop.active` can then answer false, where `Shop.position` on the same object
        // ends with an error.
        bool lifeField = path.segments.size() == 1 &&
                         (first.name == "exists" || first.name == "active" || first.name == "activeSelf");
        GameObject* object = findObject(path, lifeField);
        if (!object)
        {
            // For `exists` a failed search is itself the answer; for other fields it is an error.
            if (first.name == "exists")
                return false;
            throw Abort{"no " + std::string(lifeField ? "" : "active ") + describeRoot(path)};
        }
        // The search may start at an active object and still arrive at an inactive child, so the
        // state is tested again on the object it ended at.
        if (!object->activeInHierarchy() && !lifeField)
            throw Abort{describeRoot(path) + " is inactive"};
        if (std::optional<json> value = objectField(*object, first.name))
            return walk(*value, path.segments, 1, first.indices);

        // next is the position of the segment that names the field. In `Shop.Image.color` the
        // first segment is the component, so the field is at 1.
        size_t next = 1;
        Component* component = componentOf(*object, first);
        // After a type root the component may be left out. In `#Scrollbar.value` no component is
        // called value, so the Scrollbar itself is taken and next goes back to 0, which makes
        // value the field.
        if (!component && path.root == Path::Root::Type)
        {
            component = componentOf(*object, Segment{path.name, {}});
            next = 0;
        }
        if (!component)
            throw Abort{"'" + object->path() + "' has no field or component '" + first.name + "'"};
        if (next >= path.segments.size())
            throw Abort{"name a field of " + component->typeName()};
        const Segment& fieldSegment = path.segments[next];
        const FieldOf<Component>* field =
            component->typeInfo() ? component->typeInfo()->field(fieldSegment.name) : nullptr;
        if (!field)
            throw Abort{"'" + component->typeName() + "' has no field '" + fieldSegment.name + "'"};
        return walk(field->write(*component), path.segments, next + 1, fieldSegment.indices);
    }

    int soundCount(const std::string& clip) const
    {
        std::string name = clip;
        // A whole number is an index into the game's numbered sounds and is turned into a clip
        // name, because the events below are matched by name. An index out of range or an empty
        // entry ends the run, even within `wait until`.
        if (std::optional<long long> index = wholeNumber(clip))
        {
            std::vector<std::string> names = soundNames(world());
            if (*index < 0 || *index >= static_cast<long long>(names.size()) ||
                names[static_cast<size_t>(*index)].empty())
                throw Abort{"no sound clip " + clip + " in the game's numbered sounds"};
            name = names[static_cast<size_t>(*index)];
        }
        AudioDevice* audio = world().services().audio.get();
        // Counts over the full list that events returns, with no mark of where an earlier
        // condition left off. Without an audio device the count is 0.
        int count = 0;
        if (audio)
            for (const AudioEvent& event : audio->events())
                if (event.kind == AudioEvent::Kind::PlayOneShot && event.clip == name)
                    ++count;
        return count;
    }

    int fileCount(const std::string& pattern) const
    {
        std::vector<std::string> parts;
        std::stringstream split(pattern);
        std::string part;
        while (std::getline(split, part, '/'))
            parts.push_back(part);
        // An empty part comes from a leading or doubled slash. With the dot names refused as well,
        // the parts only lead downwards from the user data folder, and countMatches can read the
        // first character of each part without a test.
        for (const std::string& p : parts)
            if (p.empty() || p == "." || p == "..")
                throw Abort{"'" + pattern + "' is not a pattern inside the user's data folder"};
        if (pattern.front() == '/' || parts.empty())
            throw Abort{"'" + pattern + "' is not a pattern inside the user's data folder"};
        return countMatches(userDataFolder(), parts, 0);
    }

    Outcome evaluate(const ScenarioCondition& condition) const
    {
        switch (condition.kind)
        {
        case ScenarioCondition::Kind::Sound:
        {
            int count = soundCount(condition.subject);
            std::string actual = "played " + std::to_string(count) + " time" + (count == 1 ? "" : "s");
            if (condition.count)
                return {compareNumbers(count, condition.op, *number(condition.value), 0), actual};
            // The two sides agree when the clip was played and should have been, and also when it
            // was not played and should not have been, so one expression serves both wordings.
            return {(count > 0) == (condition.op == "played"), actual};
        }
        case ScenarioCondition::Kind::Log:
        {
            bool found = false;
            // Each log line is searched by itself, so a text that runs over two lines is not
            // found.
            for (const log::Line& line : log::history())
                found = found || line.text.find(condition.subject) != std::string::npos;
            return {found == (condition.op == "contains"), found ? "found in the log" : "not in the log"};
        }
        case ScenarioCondition::Kind::File:
        {
            int count = fileCount(condition.subject);
            std::string actual = std::to_string(count) + " matching file" + (count == 1 ? "" : "s");
            if (condition.count)
                return {compareNumbers(count, condition.op, *number(condition.value), 0), actual};
            return {(count > 0) == (condition.op == "exists"), actual};
        }
        case ScenarioCondition::Kind::Compare:
            break;
        }
        json actual;
        try
        {
            // An Abort from here means that an object, component or field is not there. It is
            // turned into "does not hold" with the message as the actual value, which lets `wait
            // until` wait for an object to appear. It also means that `!=` fails on an absent
            // object instead of passing.
            actual = read(parsePath(condition.subject));
        }
        catch (const Abort& missing)
        {
            return {false, missing.message};
        }
        json expected = valueOf(condition.value);
        const std::string& op = condition.op;
        // The order operators need a number on both sides. Any other pair counts as not held, with
        // a note in the text, and does not end the run.
        bool held = false;
        if (op == "==" || op == "~=")
            held = sameValue(actual, expected, op, condition.tolerance);
        else if (op == "!=")
            held = !sameValue(actual, expected, "==", 0);
        else if (actual.is_number() && expected.is_number())
            held = compareNumbers(actual.get<double>(), op, expected.get<double>(), 0);
        else
            return {false, actual.dump() + " (not a number)"};
        return {held, actual.dump()};
    }

    // -- touches --

    Vec2 screenPoint(const ScenarioPoint& point) const
    {
        // Pixels from the script are turned upside down here: on a screen 800 high, a y of 100
        // from the top becomes 700 from the bottom. Points from the camera below are used as they
        // come.
        if (point.path.empty())
            return {point.x, static_cast<float>(world().screen().height) - point.y};
        GameObject* object = requireObject(point.path);
        // The object's position is only the fallback. A pivot can sit on an edge or a corner,
        // where a tap may miss, so the middle of the rectangle or of the sprite's bounds is
        // preferred.
        Vec3 centre = object->transform().position();
        if (auto* rect = object->getComponent<RectTransform>())
            centre = rect->worldCenter();
        else if (auto* sprite = object->getComponent<SpriteRenderer>())
            centre = sprite->bounds().center;
        Camera* camera = Camera::main(world());
        if (!camera)
            throw Abort{"no main camera to find the screen point of '" + object->path() + "'"};
        return camera->worldToScreenPoint(centre).xy();
    }

    // All scripted touches pass through here, which keeps fingers_ in step with what the engine
    // was told: Down and Move store the place, and Up forgets the finger.
    void push(PointerInput::Kind kind, int finger, Vec2 at)
    {
        world().input().push({kind, finger, at, false});
        if (kind == PointerInput::Kind::Up)
            fingers_.erase(finger);
        else
            fingers_[finger] = at;
    }

    void glide(int finger, Vec2 from, Vec2 to, int count)
    {
        // i starts at 1 because the finger is at from already, and the last step has t equal to 1.
        // With count 4 the finger goes to 0.25, 0.5, 0.75 and 1 of the way, one frame each. With
        // count 0 nothing is pushed and nothing is divided.
        for (int i = 1; i <= count; ++i)
        {
            float t = static_cast<float>(i) / static_cast<float>(count);
            push(PointerInput::Kind::Move, finger, from + (to - from) * t);
            frame();
        }
    }

    // A `touch move` or `touch up` for a finger that was not put down, or was lifted before, ends
    // the run here.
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
            // The condition is tested before a frame is spent, so one that holds already costs no
            // time. With a timeout of 2 frames it is tested after 0, 1 and 2 frames, and the third
            // failure ends the run with the last value found.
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
            // No frame runs here, so `touch` lines that follow each other directly are pushed
            // before the same frame. That is how a script puts two fingers down together.
            push(PointerInput::Kind::Down, command.finger, screenPoint(command.to));
            break;
        case Verb::TouchMove:
        {
            Vec2 from = fingerAt(command.finger);
            Vec2 to = screenPoint(command.to);
            // With 0 frames the move is one jump and this line lets no time pass.
            if (command.frames > 0)
                glide(command.finger, from, to, command.frames);
            else
                push(PointerInput::Kind::Move, command.finger, to);
            break;
        }
        case Verb::TouchUp:
            // fingerAt returns a copy, so the place outlasts the erase that push does for an Up.
            push(PointerInput::Kind::Up, command.finger, fingerAt(command.finger));
            break;
        case Verb::Tap:
        case Verb::Press:
        case Verb::Hold:
        {
            Vec2 at = screenPoint(command.to);
            push(PointerInput::Kind::Down, kScriptFinger, at);
            // At least one frame passes between Down and Up, even for a `hold` of 0f, so the game
            // can see the finger down. No frame runs after the Up, so a script has to let time
            // pass before it checks what the tap did.
            frames(std::max(1, command.frames));
            push(PointerInput::Kind::Up, kScriptFinger, at);
            break;
        }
        case Verb::Drag:
        {
            // Both ends are worked out before the finger goes down. An object that moves during
            // the drag, as the content of a scroll view does, is not followed.
            Vec2 from = screenPoint(command.from);
            Vec2 to = screenPoint(command.to);
            push(PointerInput::Kind::Down, kScriptFinger, from);
            // One frame with the finger at rest on the start point keeps the press apart from the
            // first movement. A drag of 10 frames therefore runs 11.
            frame();
            glide(kScriptFinger, from, to, command.frames);
            push(PointerInput::Kind::Up, kScriptFinger, to);
            break;
        }
        case Verb::Expect:
        {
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
            // Tested apart from the call below, so that the message can tell a run that draws
            // nothing from a file that could not be written.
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
        // For a parsed script, the verbs left over are the ones isSetup lists.
        default:
            setup(command);
            break;
        }
    }

    void call(const ScenarioCommand& command)
    {
        Path path = parsePath(command.args[0]);
        // With two segments the first names the component, as in `Shop.Button.operation`. With
        // one, the root is a `#Type` whose own name serves; parseLine has let no other length
        // through.
        std::string typeName = path.segments.size() == 2 ? path.segments[0].name : path.name;
        std::string operationName = path.segments.back().name;
        path.segments.clear();
        GameObject* object = findObject(path, false);
        if (!object || !object->activeInHierarchy())
            throw Abort{"no active " + describeRoot(path)};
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
        // True in both wrong cases: the operation takes no argument but got one, or it takes one
        // and got none. Past this test, word is filled whenever a case below reads it.
        if ((operation->argument == ArgKind::None) == hasArgument)
            throw bad();
        switch (operation->argument)
        {
        case ArgKind::None:
            break;
        case ArgKind::Bool:
            if (word != "true" && word != "false")
                throw bad();
            argument = word == "true";
            break;
        case ArgKind::Int:
            // wholeNumber refuses 2.5 and also 2.0, so a fraction is reported and not cut off by
            // the cast.
            if (!wholeNumber(word))
                throw bad();
            argument = static_cast<int>(*wholeNumber(word));
            break;
        case ArgKind::Float:
            if (!number(word))
                throw bad();
            argument = static_cast<float>(*number(word));
            break;
        case ArgKind::String:
            // Any word will do for text; quotes, needed when it holds spaces, are taken off here.
            argument = unquote(word);
            break;
        }
        operation->invoke(*component, argument);
    }

    void setup(const ScenarioCommand& command)
    {
        // parseLine has checked the values, so they are converted here without another test. What
        // can still fail is the service itself: permissions, camera and clock are scriptable only
        // in their headless or scripted form. The casts find that out, giving null for another
        // kind and for an absent service alike, and the run then ends.
        Services& services = world().services();
        const std::vector<std::string>& args = command.args;
        switch (command.verb)
        {
        case Verb::PrefSet:
            if (!services.preferences)
                throw Abort{"no preference store"};
            services.preferences->setInt(args[0], static_cast<int>(*wholeNumber(args[1])));
            break;
        case Verb::Permission:
        {
            auto* permissions = dynamic_cast<HeadlessPermissions*>(services.permissions.get());
            if (!permissions)
                throw Abort{"permissions are only scripted in headless runs"};
            // `granted` and `revoked` go to setGranted, the other three choose a mode. Silent is
            // what remains at the end, as parseLine admits no further word.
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
            auto* camera = dynamic_cast<HeadlessCamera*>(services.camera.get());
            if (!camera)
                throw Abort{"the camera is only scripted in headless runs"};
            if (args[0] == "none")
                camera->setNone();
            else if (args[0] == "frames")
                camera->setFrames(args[1]);
            else
                camera->setRotation(static_cast<int>(*wholeNumber(args[1])));
            break;
        }
        case Verb::Clock:
        {
            auto* clock = dynamic_cast<ScriptedClock*>(services.clock.get());
            if (!clock)
                throw Abort{"the clock is only scripted in headless runs"};
            clock->set(parseLocalTime(args[0], args[1]));
            break;
        }
        case Verb::Seed:
            services.random.seed(static_cast<std::uint64_t>(*wholeNumber(args[0])));
            break;
        case Verb::StartupScreen:
            world().setStartupScreenShowing(args[0] == "on");
            break;
        default:
            break;
        }
    }

    // Tap, press, hold and drag share this finger. A `touch down 0` that is still held when one of
    // them runs is the same finger to the engine, so scripts that mix them should give their
    // touches another id.
    static constexpr int kScriptFinger = 0;

    const Scenario& scenario_;
    const ScenarioHost& host_;
    ScenarioResult result_;
    bool started_ = false;
    // The last pushed place of each finger that is down, in the engine's bottom-left pixels.
    std::map<int, Vec2> fingers_;
};

} // namespace

Scenario parseScenario(const std::string& text, const std::string& file)
{
    Scenario scenario;
    scenario.file = file;
    std::istringstream lines(text);
    std::string raw;
    // number counts blank and comment lines too, since the increment also runs after continue, so
    // messages agree with the line numbers in an editor.
    for (int number = 1; std::getline(lines, raw); ++number)
    {
        // loadScenario reads the file in binary, so lines with Windows endings still carry a
        // carriage return, which would otherwise end up in the command's text.
        if (!raw.empty() && raw.back() == '\r')
            raw.pop_back();
        size_t begin = raw.find_first_not_of(" \t");
        // A # marks a comment only as the first character of a line's text. `#Type` paths do not
        // clash with this, because a verb stands before them.
        if (begin == std::string::npos || raw[begin] == '#')
            continue;
        // The second argument is a length, hence the subtraction: in "  tap 10 20 " begin is 2 and
        // the last used position is 10, which gives 9 characters.
        std::string trimmed = raw.substr(begin, raw.find_last_not_of(" \t") + 1 - begin);
        try
        {
            ScenarioCommand command = parseLine(splitWords(trimmed));
            command.line = number;
            command.text = trimmed;
            scenario.commands.push_back(std::move(command));
        }
        catch (const std::invalid_argument& error)
        {
            // The first bad line ends the parsing and no scenario is returned, so a script with a
            // mistake in its last line does not run at all.
            throw ScenarioSyntaxError(file + ":" + std::to_string(number) + ": " + trimmed + ": " +
                                      error.what());
        }
    }
    return scenario;
}

Scenario loadScenario(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw ScenarioSyntaxError(file.string() + ":0: cannot read the script");
    std::ostringstream text;
    text << in.rdbuf();
    return parseScenario(text.str(), file.string());
}

ScenarioResult runScenario(const Scenario& scenario, const ScenarioHost& host)
{
    // The temporary runner lasts until run has returned, and both arguments outlive it, so its
    // references stay valid throughout.
    return Runner(scenario, host).run();
}

} // namespace engine
