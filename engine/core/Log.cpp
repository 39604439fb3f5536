// The debug log keeps one process-wide state behind a mutex: the echo flag, a ring of the last lines
// and the list of live captures. Every line goes to every live capture, so captures may nest.
#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <mutex>

namespace engine::log
{

namespace
{

// Counted in lines, not bytes; beyond it the oldest line is dropped.
constexpr size_t historyLimit = 5000;

struct State
{
    std::mutex mutex;
    bool echo = true;
    std::deque<Line> history;
    std::vector<Capture*> captures;
};

// The state is built on first use, so logging also works from the constructors of other static
// objects.
State& state()
{
    static State instance;
    return instance;
}

} // namespace

// Holds the lock throughout, which keeps lines whole and in the same order on standard error, in
// captures and in the history. The mutex is not recursive, so nothing called in here may log.
void write(bool error, std::string_view text)
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (s.echo)
    {
        // The explicit length is needed because a string_view need not end in a null character.
        std::fprintf(stderr, "%s%.*s\n", error ? "[error] " : "[info] ", static_cast<int>(text.size()),
                     text.data());
        std::fflush(stderr);
    }
    Line line{error, std::string(text)};
    for (Capture* capture : s.captures)
        capture->lines_.push_back(line);
    // Moved last, after each capture has taken its copy.
    s.history.push_back(std::move(line));
    if (s.history.size() > historyLimit)
        s.history.pop_front();
}

void info(std::string_view text)
{
    write(false, text);
}

void error(std::string_view text)
{
    write(true, text);
}

std::vector<Line> history()
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    return {s.history.begin(), s.history.end()};
}

void clearHistory()
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.history.clear();
}

void setEcho(bool echo)
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.echo = echo;
}

// Registers the object's own address, so a capture must stay where it was built.
Capture::Capture()
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.captures.push_back(this);
}

Capture::~Capture()
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    // Removal goes by address, so nested captures may end in any order.
    s.captures.erase(std::remove(s.captures.begin(), s.captures.end(), this), s.captures.end());
}

bool Capture::contains(std::string_view text) const
{
    return count(text) > 0;
}

// Counts matching lines, not occurrences: a line holding the text twice adds one, and an empty
// text matches every line.
int Capture::count(std::string_view text) const
{
    return static_cast<int>(std::count_if(lines_.begin(), lines_.end(),
                                          [&](const Line& line)
                                          { return line.text.find(text) != std::string::npos; }));
}

} // namespace engine::log
