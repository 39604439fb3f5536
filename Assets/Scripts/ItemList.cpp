// An item list is all or nothing: a list with one bad item is refused whole (after an error line naming
// the resource and the reason), because the boxes find an item by its position, id k at k - 1.
#include "Scripts/ItemList.h"

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/reflect/Xml.h"

#include <cstdint>
#include <cstdlib>

namespace
{

// An exclusive bound: an item numbered 100 is refused, so the longest accepted list has 99 items.
constexpr int kMaxItems = 100;

// Returns nullopt so that a caller can log and leave in one return statement. The reason follows
// the closing quote directly and so brings its own leading space or colon.
std::nullopt_t refuse(const std::string& resource, const std::string& reason)
{
    engine::log::error("wardrobe: item list '" + resource + "'" + reason);
    return std::nullopt;
}

/// Accepts optional white space, an optional sign and decimal digits that fit 32 bits.
std::optional<int> parseId(const std::string& text)
{
    size_t begin = text.find_first_not_of(" \t\r\n");
    size_t end = text.find_last_not_of(" \t\r\n");
    // Blank text must leave here, before substr and digits[0] rely on at least one character.
    if (begin == std::string::npos)
        return std::nullopt;
    std::string digits = text.substr(begin, end - begin + 1);
    size_t first = (digits[0] == '+' || digits[0] == '-') ? 1 : 0;
    // Refuses a sign alone, more than ten digits and any other character. Ten digits at most keep
    // the atoll result well inside long long; leading zeros count towards the ten.
    if (first == digits.size() || digits.size() - first > 10 ||
        digits.find_first_not_of("0123456789", first) != std::string::npos)
        return std::nullopt;
    long long value = std::atoll(digits.c_str() + first);
    if (digits[0] == '-')
        value = -value;
    // Ten digits can still be too many for an int: 3000000000 gets this far and is refused before
    // the narrowing cast.
    if (value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return static_cast<int>(value);
}

} // namespace

std::optional<std::vector<Item>> parseItemList(const std::string& text, const std::string& resource)
{
    if (text.size() > engine::kMaxTextResourceBytes)
        return refuse(resource,
                      " is larger than " + std::to_string(engine::kMaxTextResourceBytes >> 20) + " MiB");
    auto document = engine::XmlDocument::parse(text);
    if (!document->ok())
        return refuse(resource, " is not well-formed XML: " + document->error());
    std::vector<Item> items;
    // A well-formed document without Item elements gives an empty list, not a refusal.
    for (const engine::XmlElement& element : document->elementsByName("Item"))
    {
        auto id = element.firstChild("id");
        auto name = element.firstChild("name");
        auto type = element.firstChild("type");
        auto group = element.firstChild("group");
        if (!id || !name || !type || !group)
            return refuse(resource, ": item " + std::to_string(items.size() + 1) +
                                        " lacks one of id, name, type, group");
        std::optional<int> number = parseId(id->innerMarkup());
        if (!number)
            return refuse(resource, ": id '" + id->innerMarkup() + "' is not an integer");
        // The position of the current element, since accepted items alone are in the vector. If
        // the second element has id 3, expected is 2 and the list is refused; a repeated id fails
        // the same way.
        int expected = static_cast<int>(items.size()) + 1;
        if (*number != expected || expected >= kMaxItems)
            return refuse(resource, ": item " + std::to_string(expected) + " has id " +
                                        std::to_string(*number) + " (ids must run 1, 2, 3, ... below " +
                                        std::to_string(kMaxItems) + ")");
        items.emplace_back(*number, name->innerMarkup(), type->innerMarkup(), group->innerMarkup());
    }
    return items;
}

std::optional<std::vector<Item>> readItemList(const std::string& resource)
{
    std::optional<std::string> text = engine::loadTextResource(resource);
    if (!text)
        return refuse(resource, " not found");
    return parseItemList(*text, resource);
}
