// The outfit text. Groups and item names are resource names (letters, digits, '_', '-'), so ';' and '='
// never occur in them; anything else in a stored entry makes the whole entry unreadable.
#include "Scripts/Outfit.h"

#include <sstream>
#include <vector>

namespace
{

// Written first by writeOutfit and compared exactly by readOutfit, so changing it makes outfits
// stored under the old value unreadable.
constexpr const char* kVersion = "1";

bool isNamePart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

bool isName(const std::string& text)
{
    // The bounds count characters: 1 to 64 pass, an empty name or one of 65 fails.
    if (text.empty() || text.size() > 64)
        return false;
    for (char c : text)
        if (!isNamePart(c))
            return false;
    return true;
}

std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator))
        parts.push_back(part);
    // getline yields no empty part after a trailing separator. Adding it here splits "1;" into "1"
    // and "", so readOutfit refuses the text for its empty entry.
    if (!text.empty() && text.back() == separator)
        parts.emplace_back();
    return parts;
}

} // namespace

std::string outfitKey(const std::string& character)
{
    return "outfit_" + character;
}

std::string writeOutfit(const Outfit& outfit)
{
    std::string text = kVersion;
    // The map iterates in key order, so equal outfits give equal texts. With nothing worn the text
    // is just "1", which reads back as an empty outfit.
    for (const auto& [group, name] : outfit.worn)
        text += ";" + group + "=" + name;
    return text;
}

std::optional<Outfit> readOutfit(const std::string& text, std::string& reason)
{
    std::vector<std::string> parts = split(text, ';');
    if (parts.empty() || parts[0] != kVersion)
    {
        reason = "unknown version '" + (parts.empty() ? std::string() : parts[0]) + "'";
        return std::nullopt;
    }
    Outfit outfit;
    for (size_t i = 1; i < parts.size(); ++i)
    {
        // Only the first '=' divides the entry. A second one ends up in the name and fails isName;
        // with none, both halves stay empty and fail too.
        const size_t equals = parts[i].find('=');
        const std::string group = equals == std::string::npos ? std::string() : parts[i].substr(0, equals);
        const std::string name = equals == std::string::npos ? std::string() : parts[i].substr(equals + 1);
        // emplace reports false for a group already present, so "1;ust=a;ust=b" is refused instead
        // of one item silently winning.
        if (!isName(group) || !isName(name) || !outfit.worn.emplace(group, name).second)
        {
            reason = "bad entry '" + parts[i] + "'";
            return std::nullopt;
        }
    }
    if (outfit.worn.count("uzun") && (outfit.worn.count("ust") || outfit.worn.count("alt")))
    {
        reason = "a long garment worn with a top or a bottom";
        return std::nullopt;
    }
    return outfit;
}

std::string wholeOutfit(const Outfit& outfit)
{
    auto worn = [&outfit](const char* group) { return outfit.worn.count(group) != 0; };
    bool dressed = (worn("ust") && worn("alt")) || worn("uzun");
    if (!dressed || !worn("ayakkabi"))
        return {};
    std::string garments;
    // The fixed order makes the result comparable as plain text, which OutfitCheer relies on to
    // notice a change.
    for (const char* group : {"alt", "ayakkabi", "ust", "uzun"})
        if (worn(group))
            garments += (garments.empty() ? "" : ";") + std::string(group) + "=" + outfit.worn.at(group);
    return garments;
}
