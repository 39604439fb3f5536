// The text form of Values as data files hold it (JSON). The core only declares it: the reflect module
// supplies the reader and writer (installed by registerEngineTypes), so modules that may not depend on
// reflect (animation clips, the preference file, the sprite preload scan) still read their files.
#pragma once

#include "engine/core/Value.h"

#include <optional>
#include <string>
#include <string_view>

namespace engine
{

/// How a text is read.
struct TextOptions
{
    /// Accept // and /* */ comments.
    bool comments = false;
    /// Deepest list and record nesting accepted; 0 for no limit.
    int maxDepth = 0;
};

/// A reader and writer of the text form of Values.
class ValueTextFormat
{
  public:
    virtual ~ValueTextFormat() = default;
    /// The value of a whole text; nothing, with `error` set to the reason, when it is not one.
    virtual std::optional<Value> parse(std::string_view text, const TextOptions& options,
                                       std::string& error) const = 0;
    /// The text of a value: on one line when `indent` is negative, else that many spaces per level.
    virtual std::string write(const Value& value, int indent) const = 0;
};

/// Makes `format` (not owned, outliving every use) the one the functions below use.
void setValueTextFormat(const ValueTextFormat* format);

/// Reads a text through the installed format; without one (a programming error) it asserts and fails.
std::optional<Value> parseValueText(std::string_view text, const TextOptions& options, std::string& error);

/// Writes a value through the installed format (asserts without one).
std::string writeValueText(const Value& value, int indent = -1);

} // namespace engine
