// The wardrobe's item lists: XML resources in data/ (ravloLeft.xml, ...) holding one "Item" element per
// garment or accessory, each with "id", "name", "type" and "group" children.
#pragma once

#include "Scripts/Item.h"

#include <optional>
#include <string>
#include <vector>

/// Parses the text of an item list resource (named `resource` in error lines): every "Item" element
/// in document order, with the inner markup of its first "id", "name", "type" and "group" children.
/// Nothing (after an error line) for a text over engine::kMaxTextResourceBytes, malformed XML, a missing
/// child, a non-integer id, or ids that do not run 1, 2, 3, ... below 100.
std::optional<std::vector<Item>> parseItemList(const std::string& text, const std::string& resource);

/// Reads and parses the item list resource `resource` (a plain name in data/); nothing, after an error
/// line, when it is missing or refused.
std::optional<std::vector<Item>> readItemList(const std::string& resource);
