// JSON text <-> Value. Numbers, nulls and key order print exactly as the dumps have always shown them
// (records in key order, floats in their shortest round-trip form).
#pragma once

#include "engine/core/ValueText.h"

#include <optional>
#include <string>
#include <string_view>

namespace engine
{

/// The value of a whole JSON text; nothing, with `error` set to the parser's reason, when the text is
/// not JSON or is nested deeper than `options.maxDepth` ("nested deeper than N levels").
std::optional<Value> parseJson(std::string_view text, const TextOptions& options, std::string& error);

/// JSON text of a value: one line when `indent` is negative, else indented by that many spaces.
std::string writeJson(const Value& value, int indent = -1);

/// Makes JSON the core's text format of Values (setValueTextFormat); harmless to call again.
void installJsonText();

} // namespace engine
