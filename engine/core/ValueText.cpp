/*
 * Passes text reading and writing on to one process-wide format, held as an atomic pointer that
 * must be set first. Each call loads the pointer once, so its check and its use see the same
 * format even if another thread installs a new one between them.
 */
#include "engine/core/ValueText.h"

#include <atomic>
#include <cassert>

namespace engine
{

namespace
{

std::atomic<const ValueTextFormat*> installed{nullptr};

} // namespace

void setValueTextFormat(const ValueTextFormat* format)
{
    installed = format;
}

std::optional<Value> parseValueText(std::string_view text, const TextOptions& options, std::string& error)
{
    const ValueTextFormat* format = installed;
    assert(format && "no text format: call engine::registerEngineTypes() first");
    if (!format)
    {
        error = "no text format installed";
        return std::nullopt;
    }
    return format->parse(text, options, error);
}

std::string writeValueText(const Value& value, int indent)
{
    const ValueTextFormat* format = installed;
    assert(format && "no text format: call engine::registerEngineTypes() first");
    return format ? format->write(value, indent) : std::string();
}

} // namespace engine
