// Design note: reading checks every line up front (verbs, word counts, numbers, path syntax), so a bad
// script fails before the game starts; paths are only parsed here and resolved when their line runs,
// because objects come and go. A line is split into words first (quotes and brackets group), then
// its verb's words are taken one by one, each with the message that names what was expected.
#include "scenario/ScenarioScript.h"

#include "engine/reflect/Json.h"
#include "engine/reflect/ObjectQuery.h"

#include <cmath>
#include <fstream>
#include <iomanip>
#include <map>
#include <sstream>

namespace engine
{

namespace fs = std::filesystem;
using Verb = ScenarioCommand::Verb;

namespace
{

// The length test keeps a lone quote from counting as both the opening and the closing one.
bool isQuoted(const std::string& word)
{
    return word.size() >= 2 && word.front() == '"' && word.back() == '"';
}

} // namespace

// Decides in the runner whether a line may act before the first scene is loaded. A verb that is
// not listed counts as needing the scene, so a new device control must be added here to work at
// the top of a script.
bool ScenarioCommand::isSetup() const
{
    switch (verb)
    {
    case Verb::PrefSet:
    case Verb::Permission:
    case Verb::Camera:
    case Verb::Gallery:
    case Verb::Clock:
    case Verb::Seed:
    case Verb::StartupScreen:
        return true;
    default:
        return false;
    }
}

// Drops the outer quotes and the backslash of each escape, keeping the character after it: "a\"b"
// becomes a"b, and \n gives a plain n, not a line break. A word without quotes is returned
// unchanged, backslashes included.
std::string scriptText(const std::string& word)
{
    if (!isQuoted(word))
        return word;
    std::string out;
    for (size_t i = 1; i + 1 < word.size(); ++i)
    {
        // The bound keeps a backslash right before the closing quote from taking that quote into
        // the text.
        if (word[i] == '\\' && i + 2 < word.size())
            ++i;
        out += word[i];
    }
    return out;
}

// Accepts a word only if all of it is a number, so "30f" is refused; duration() relies on this to
// tell units apart. Infinity and NaN are refused too, whether written out or reached by overflow
// as with 1e400.
std::optional<double> scriptNumber(const std::string& word)
{
    if (word.empty())
        return std::nullopt;
    char* end = nullptr;
    double value = std::strtod(word.c_str(), &end);
    if (end != word.c_str() + word.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Refuses a decimal point or an exponent even when the value is whole, so "5.0" and "1e3" do not
// pass.
std::optional<long long> scriptWholeNumber(const std::string& word)
{
    std::optional<double> value = scriptNumber(word);
    if (!value || std::floor(*value) != *value || word.find_first_of(".eE") != std::string::npos)
        return std::nullopt;
    return static_cast<long long>(*value);
}

// Used twice: parseLine() calls it to check the line, and the runner calls it again to set the
// clock. Its exception is the kind that parseScenario() turns into a syntax error.
std::tm scriptLocalTime(const std::string& date, const std::string& time)
{
    std::tm local{};
    std::istringstream in(date + " " + time);
    in >> std::get_time(&local, "%Y-%m-%d %H:%M:%S");
    if (in.fail())
        throw std::invalid_argument("expected clock set YYYY-MM-DD HH:MM:SS");
    // Leaves it to the C library to work out whether daylight saving time applies on that date;
    // the zeroed field would claim that it does not.
    local.tm_isdst = -1;
    return local;
}

namespace
{
/// Splits at white space; double quotes and brackets group (and stay in the word), \" escapes a quote.
/// A `#` standing alone as a word starts a comment: the words end there, and `end` is where it starts.
/// Splits at white space; double quotes and brackets group (and stay in the word), \" escapes a quote.
std::vector<std::string> splitWords(const std::string& line, size_t& end)
{
    std::vector<std::string> words;
    std::string word;
    bool quoted = false;
    bool inWord = false;
    int brackets = 0;
    // Stays at the line's length when there is no comment, so the caller can cut the text at `end`
    // either way.
    end = line.size();
    for (size_t i = 0; i < line.size(); ++i)
    {
        char c = line[i];
        // A comment needs the `#` at the start of a word, outside quotes and brackets, with white
        // space or the line's end after it. In `tap 1 2 # note` the words stop at index 8, while
        // `#note` in the same place would be a word.
        if (c == '#' && !quoted && !inWord && brackets <= 0 &&
            (i + 1 == line.size() || std::isspace(static_cast<unsigned char>(line[i + 1]))))
        {
            end = i;
            break;
        }
        // Brackets keep a list such as [1, 2] together despite its space. Those inside quotes are
        // text and do not count. The kinds are not matched against each other here; that is left
        // to the JSON parser.
        if (!quoted && (c == '[' || c == '{'))
            ++brackets;
        else if (!quoted && (c == ']' || c == '}'))
            --brackets;
        // A stray closing bracket makes the count negative; testing for 0 or less keeps white
        // space splitting words after it.
        if (!quoted && brackets <= 0 && std::isspace(static_cast<unsigned char>(c)))
        {
            if (inWord)
                words.push_back(word);
            word.clear();
            inWord = false;
            continue;
        }
        inWord = true;
        // Both characters are kept and skipped over together, so an escaped quote does not end the
        // quoted part. scriptText() or the JSON parser removes the backslash later.
        if (c == '\\' && quoted && i + 1 < line.size())
        {
            word += c;
            word += line[++i];
            continue;
        }
        // The quote itself stays in the word, since later steps tell the text "5" from the number
        // 5 by it.
        if (c == '"')
            quoted = !quoted;
        word += c;
    }
    if (quoted)
        throw std::invalid_argument("a quote is not closed");
    if (brackets > 0)
        throw std::invalid_argument("a bracket is not closed");
    // The last word has no white space after it to close it.
    if (inWord)
        words.push_back(word);
    return words;
}

/// "2.5s", "30f", or a bare number of seconds, as frames.
std::optional<int> duration(const std::string& word, bool bareAllowed)
{
    if (word.empty())
        return std::nullopt;
    // The last character picks the unit. Frames must be whole: "30f" gives 30, "2.5f" nothing.
    char unit = word.back();
    if (unit == 'f')
    {
        std::optional<long long> frames = scriptWholeNumber(word.substr(0, word.size() - 1));
        if (frames && *frames >= 0 && *frames <= 100000000)
            return static_cast<int>(*frames);
        return std::nullopt;
    }
    // The cap of a million seconds gives 60 million frames, which still fits an int. A number
    // without a unit passes only where the caller allows it.
    std::optional<double> seconds = scriptNumber(unit == 's' ? word.substr(0, word.size() - 1) : word);
    if (!seconds || *seconds < 0 || *seconds > 1e6 || (unit != 's' && !bareAllowed))
        return std::nullopt;
    // Rounds to the nearest frame: 2.5s gives 150, 0.01s gives 1 and 0.008s gives 0.
    return static_cast<int>(std::lround(*seconds * kScenarioFps));
}

// The runner's compareNumbers() reads these same strings and takes one it does not know for ">=",
// so an addition here needs a matching test there.
const char* const kCompareOps[] = {"==", "!=", "<", "<=", ">", ">=", "~="};

bool isCompareOp(const std::string& word)
{
    for (const char* op : kCompareOps)
        if (word == op)
            return true;
    return false;
}

// A cursor over the words of one line. Each take method consumes what it reads and throws
// std::invalid_argument saying what was expected; parseScenario() adds the file and line.
class LineParser
{
  public:
    LineParser(std::vector<std::string> words) : words_(std::move(words)) {}

    bool done() const { return next_ >= words_.size(); }
    // Gives an empty string at the end of the line. That cannot be mistaken for a word, because
    // even an empty text still has its two quotes. The static string keeps the returned reference
    // valid.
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
    // Called after a verb has taken its words, so a surplus word is an error instead of being
    // ignored.
    void finish()
    {
        if (!done())
            throw std::invalid_argument("unexpected '" + peek() + "'");
    }
    double takeNumber(const char* what)
    {
        std::string word = take(what);
        std::optional<double> value = scriptNumber(word);
        if (!value)
            throw std::invalid_argument(std::string("expected ") + what + ", not '" + word + "'");
        return *value;
    }
    // A bare number means seconds here, so `wait 2` takes 120 frames.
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
        std::optional<long long> id = scriptWholeNumber(word);
        if (!id || *id < 0 || *id > 100000)
            throw std::invalid_argument("expected a finger id, not '" + word + "'");
        return static_cast<int>(*id);
    }
    // An `@` starts an object path, which is one word; otherwise two numbers are taken, X then Y.
    // The path is checked for form only, as the object may not exist until the line runs.
    ScenarioPoint takePoint()
    {
        ScenarioPoint point;
        if (!peek().empty() && peek()[0] == '@')
        {
            point.path = take("a point").substr(1);
            if (!parseObjectPath(point.path).isObject())
                throw std::invalid_argument("expected an object path after '@'");
            return point;
        }
        point.x = static_cast<float>(takeNumber("X"));
        point.y = static_cast<float>(takeNumber("Y"));
        return point;
    }
    // For verbs that act on objects alone: the path comes without the `@` that takePoint() needs
    // to tell it from a number.
    std::string takeObjectPath()
    {
        std::string word = take("an object path");
        if (!parseObjectPath(word).isObject())
            throw std::invalid_argument("expected an object path, not '" + word + "'");
        return word;
    }

    // The first word chooses the kind, so "sound", "file", "picture" and "log" are reserved;
    // another first word is read as the PATH.FIELD of a comparison. Words after the condition are
    // left for the caller, which is how `wait until` finds its timeout.
    ScenarioCondition takeCondition()
    {
        ScenarioCondition condition;
        std::string first = take("a condition");
        if (first == "sound")
        {
            condition.kind = ScenarioCondition::Kind::Sound;
            condition.subject = scriptText(take("a clip name or sound index"));
            takeStateOrCount(condition, "played");
        }
        else if (first == "file" || first == "picture")
        {
            condition.kind =
                first == "file" ? ScenarioCondition::Kind::File : ScenarioCondition::Kind::Picture;
            condition.subject = take("a file pattern");
            takeStateOrCount(condition, "exists");
        }
        else if (first == "log")
        {
            condition.kind = ScenarioCondition::Kind::Log;
            // "not" and "contains" are joined into one operator, the form in which the condition
            // stores it.
            std::string word = take("contains");
            if (word == "not")
                word = "not " + take("contains");
            if (word != "contains" && word != "not contains")
                throw std::invalid_argument("expected log contains \"TEXT\"");
            condition.op = word;
            condition.subject = scriptText(take("the text"));
        }
        else
            takeComparison(condition, first);
        return condition;
    }

  private:
    /// STATE, not STATE, or count OP N (sound and file conditions).
    void takeStateOrCount(ScenarioCondition& condition, const std::string& state)
    {
        // Kept in a variable because take() receives a pointer into it.
        const std::string expected = state + ", not " + state + " or count";
        std::string word = take(expected.c_str());
        if (word == state)
            condition.op = state;
        else if (word == "not" && take(state.c_str()) == state)
            condition.op = "not " + state;
        else if (word == "count")
        {
            // With count set, op holds a comparison and no longer a state. "~=" is refused because
            // the form has no place for a tolerance.
            condition.count = true;
            condition.op = take("a comparison");
            if (!isCompareOp(condition.op) || condition.op == "~=")
                throw std::invalid_argument("expected ==, !=, <, <=, > or >= after count");
            condition.value = take("a count");
            // The runner converts this word without checking it again, so the test must stay.
            if (!scriptWholeNumber(condition.value))
                throw std::invalid_argument("expected a count, not '" + condition.value + "'");
        }
        else
            throw std::invalid_argument("expected " + expected);
    }

    /// PATH.FIELD OP VALUE [TOLERANCE]
    void takeComparison(ScenarioCondition& condition, const std::string& subject)
    {
        // A path without a field names an object, which has no value to compare. A preference is
        // the exception: its root is already a value.
        ObjectPath path = parseObjectPath(subject);
        if (path.segments.empty() && path.root != ObjectPath::Root::Pref)
            throw std::invalid_argument("expected PATH.FIELD, not '" + subject + "'");
        condition.subject = subject;
        condition.op = take("a comparison");
        if (!isCompareOp(condition.op))
            throw std::invalid_argument("expected ==, !=, <, <=, >, >= or ~=, not '" + condition.op + "'");
        condition.value = take("a value");
        // A broken list or record is refused now; at run time it would be taken for a bare word
        // and simply never match.
        std::string error;
        if (!condition.value.empty() && (condition.value[0] == '[' || condition.value[0] == '{') &&
            !parseJson(condition.value, {}, error))
            throw std::invalid_argument("'" + condition.value + "' is not a valid list or record");
        // The tolerance is optional and is taken only if the next word is a plain number. In `wait
        // until A.x ~= 1 0.1 5s` the 0.1 is taken here, while 5s is no number and stays for the
        // timeout. A minus sign is dropped.
        if (condition.op == "~=" && !done() && scriptNumber(peek()))
            condition.tolerance = std::fabs(*scriptNumber(take("a tolerance")));
    }

    std::vector<std::string> words_;
    // Index of the next unread word; only take() moves it.
    size_t next_ = 0;
};

// Accepts relative names, with subfolders, for `dump` and `screenshot`: "shots/a.png" passes,
// while "/a.png", "../a.png" and "a//b.png" do not. Backslashes are refused because Windows reads
// them as separators too.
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

// Turns the words of one line into a command. The runner uses args by position and converts them
// without checks, so whatever a case accepts here is what the runner must be able to handle.
ScenarioCommand parseLine(const std::vector<std::string>& words)
{
    // "wait" and "touch" each stand for several verbs; the table gives a first guess, which the
    // cases below change to WaitUntil, TouchMove or TouchUp.
    static const std::map<std::string, Verb> verbs = {
        {"wait", Verb::Wait},
        {"tap", Verb::Tap},
        {"hold", Verb::Hold},
        {"drag", Verb::Drag},
        {"press", Verb::Press},
        {"expect", Verb::Expect},
        {"dump", Verb::Dump},
        {"screenshot", Verb::Screenshot},
        {"call", Verb::Call},
        {"permission", Verb::Permission},
        {"camera", Verb::Camera},
        {"gallery", Verb::Gallery},
        {"clock", Verb::Clock},
        {"seed", Verb::Seed},
        {"startup-screen", Verb::StartupScreen},
        {"pref", Verb::PrefSet},
        {"touch", Verb::TouchDown},
        {"key", Verb::Key},
        {"window", Verb::Window},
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
            // Without a timeout of its own the line gives up after 10 seconds, or 600 frames.
            command.frames = 10 * kScenarioFps;
            if (!line.done())
            {
                // The timeout needs its unit, because a bare number after "~=" would be read as
                // the tolerance.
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
            // Without a time the move is a single jump that takes no frame.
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
        // Stored as the target point, so the runner plays a press exactly like a tap on that
        // object.
        command.to.path = line.takeObjectPath();
        break;
    case Verb::PrefSet:
    {
        if (line.take("set") != "set")
            throw std::invalid_argument("expected pref set KEY VALUE");
        command.args.push_back(scriptText(line.take("a key")));
        std::string value = line.take("a value");
        if (!scriptWholeNumber(value))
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
        std::string name = scriptText(line.take("a file name"));
        if (!isSafeOutputName(name))
            throw std::invalid_argument("'" + name + "' is not a file name inside the output folder");
        command.args.push_back(name);
        break;
    }
    case Verb::Call:
    {
        std::string target = line.take("PATH.Component.operation");
        ObjectPath path = parseObjectPath(target);
        if (path.root != ObjectPath::Root::Name && path.root != ObjectPath::Root::Type)
            throw std::invalid_argument("expected PATH.Component.operation");
        // A target that starts from a component type may leave the component out and give just the
        // operation; one that starts from an object's name needs both.
        size_t wanted = path.root == ObjectPath::Root::Type ? 1 : 2;
        if (path.segments.size() != wanted && path.segments.size() != 2)
            throw std::invalid_argument("expected PATH.Component.operation");
        // The argument is kept as written, quotes included. Its kind depends on the operation,
        // which is looked up when the line runs.
        command.args.push_back(target);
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
    case Verb::Window:
    {
        std::string size = line.take("a size like 1440x1080");
        // For "1440x1080" the x is at index 4, giving "1440" and "1080". Without an x the whole
        // word is taken as the width and the height stays empty, so the size is refused.
        size_t x = size.find('x');
        auto side = [](std::optional<long long> pixels) { return pixels && *pixels >= 1 && *pixels <= 8192; };
        std::optional<long long> width = scriptWholeNumber(size.substr(0, x));
        std::optional<long long> height =
            x == std::string::npos ? std::nullopt : scriptWholeNumber(size.substr(x + 1));
        if (!side(width) || !side(height))
            throw std::invalid_argument("expected window WIDTHxHEIGHT, each from 1 to 8192 pixels");
        // Written back from the parsed numbers, so the runner gets plain digits whatever spelling
        // the script used.
        command.args = {std::to_string(*width), std::to_string(*height)};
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
    case Verb::Gallery:
    {
        std::string mode = line.take("refuse or accept");
        if (mode != "refuse" && mode != "accept")
            throw std::invalid_argument("expected gallery refuse|accept");
        command.args.push_back(mode);
        break;
    }
    case Verb::Camera:
    {
        std::string mode = line.take("none, frames or rotation");
        command.args.push_back(mode);
        if (mode == "frames")
            command.args.push_back(scriptText(line.take("a folder resource")));
        else if (mode == "rotation")
        {
            std::string degrees = line.take("degrees");
            if (!scriptWholeNumber(degrees))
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
        // Called for its check alone, so a bad date fails on reading; the words themselves are
        // stored and converted again at run time.
        scriptLocalTime(date, time);
        command.args = {date, time};
        break;
    }
    case Verb::Seed:
    {
        std::string seed = line.take("a seed");
        // The runner converts the seed to an unsigned number, so a negative one is refused here.
        if (!scriptWholeNumber(seed) || *scriptWholeNumber(seed) < 0)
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

} // namespace

// Reads line by line and stops at the first bad one, so a script is returned whole or not at all.
Scenario parseScenario(const std::string& text, const std::string& file)
{
    Scenario scenario;
    scenario.file = file;
    std::istringstream lines(text);
    std::string raw;
    // Blank and comment lines are counted as well, so the numbers in messages agree with an
    // editor's.
    for (int number = 1; std::getline(lines, raw); ++number)
    {
        // Scripts saved with Windows line ends leave a carriage return, which would otherwise stay
        // in the line's text.
        if (!raw.empty() && raw.back() == '\r')
            raw.pop_back();
        size_t begin = raw.find_first_not_of(" \t");
        // At the start of a line a `#` needs no space after it, unlike a comment that follows
        // words.
        if (begin == std::string::npos || raw[begin] == '#')
            continue;
        std::string trimmed = raw.substr(begin, raw.find_last_not_of(" \t") + 1 - begin);
        try
        {
            size_t end = 0;
            ScenarioCommand command = parseLine(splitWords(trimmed, end));
            command.line = number;
            // Cuts off a trailing comment and the space before it: for `tap 1 2 # note`, end is 8,
            // the last character kept is at index 6 and the text is `tap 1 2`. Subtracting 1 from
            // end cannot wrap, since a line that starts with `#` was skipped above.
            command.text = trimmed.substr(0, trimmed.find_last_not_of(" \t", end - 1) + 1);
            scenario.commands.push_back(std::move(command));
        }
        catch (const std::invalid_argument& error)
        {
            // The exceptions thrown while reading words know nothing of the place, so it is added
            // here; the message quotes the full line, comment included.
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

} // namespace engine
