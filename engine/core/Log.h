// The debug log: information and error lines, written to standard error and kept in a bounded history
// (scenario dumps read it). Tests capture lines through a sink.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::log
{

/// One line of the debug log.
struct Line
{
    bool error = false;
    std::string text;
};

/// Writes an information line.
void info(std::string_view text);
/// Writes an error line.
void error(std::string_view text);

/// The last lines written (at most a few thousand), oldest first.
std::vector<Line> history();
/// Forgets the history (tests).
void clearHistory();
/// Whether lines also go to standard error (on by default; tests may quiet it).
void setEcho(bool echo);

/// Collects every line written while it lives (tests).
class Capture
{
  public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    const std::vector<Line>& lines() const { return lines_; }
    /// True when some line contains the text.
    bool contains(std::string_view text) const;
    int count(std::string_view text) const;

  private:
    friend void write(bool, std::string_view);
    std::vector<Line> lines_;
};

} // namespace engine::log
