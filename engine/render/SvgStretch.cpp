/*
 * Rewrites the opening tag of an SVG as text, without an XML parser. The view box is read first,
 * or built from the pixel width and height; then the old sizing attributes are cut out and new
 * ones put in. Text outside that tag is copied unchanged.
 */
#include "engine/render/SvgStretch.h"

#include <cstdlib>
#include <optional>

namespace engine
{

namespace
{

struct Attribute
{
    size_t begin = 0, end = 0;
    std::string value;
};

/// An attribute of the root element (text from "<svg" to its '>'), with where it stands.
std::optional<Attribute> attributeOf(const std::string& root, const std::string& name)
{
    for (size_t at = root.find(name + "="); at != std::string::npos; at = root.find(name + "=", at + 1))
    {
        // The root starts with "<svg", so a match is never at index 0 and this read stays in
        // range.
        char before = root[at - 1];
        // Whitespace must come before the name, so a search for "width" passes over
        // "stroke-width".
        if (before != ' ' && before != '\n' && before != '\t' && before != '\r')
            continue;
        size_t quoteAt = at + name.size() + 1;
        if (quoteAt >= root.size() || (root[quoteAt] != '"' && root[quoteAt] != '\''))
            return std::nullopt;
        size_t close = root.find(root[quoteAt], quoteAt + 1);
        if (close == std::string::npos)
            return std::nullopt;
        return Attribute{at, close + 1, root.substr(quoteAt + 1, close - quoteAt - 1)};
    }
    return std::nullopt;
}

/// A whole number of pixels ("120" or "120px").
std::optional<int> pixels(std::string value)
{
    if (value.size() > 2 && value.compare(value.size() - 2, 2, "px") == 0)
        value.resize(value.size() - 2);
    // At most six digits, which keeps atoi within int; signs, decimals and other units are
    // refused.
    if (value.empty() || value.size() > 6 || value.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return std::atoi(value.c_str());
}

} // namespace

std::string svgStretchedTo(const std::string& svgText, int width, int height)
{
    const size_t open = svgText.find("<svg");
    const size_t close = open == std::string::npos ? open : svgText.find('>', open);
    if (close == std::string::npos || width <= 0 || height <= 0)
        return {};
    std::string root = svgText.substr(open, close - open);
    std::string viewBox;
    if (auto box = attributeOf(root, "viewBox"))
        viewBox = box->value;
    else
    {
        auto w = attributeOf(root, "width"), h = attributeOf(root, "height");
        auto pw = w ? pixels(w->value) : std::nullopt, ph = h ? pixels(h->value) : std::nullopt;
        if (!pw || !ph)
            return {};
        viewBox = "0 0 " + std::to_string(*pw) + " " + std::to_string(*ph);
    }
    // Each name is looked up afresh because an erase shifts the positions after it. Leaving an old
    // attribute in would duplicate one inserted below.
    for (const char* name : {"width", "height", "viewBox", "preserveAspectRatio"})
        if (auto attribute = attributeOf(root, name))
            root.erase(attribute->begin, attribute->end - attribute->begin);
    // Index 4 is just past "<svg". A 200 × 100 root without a view box gets "0 0 200 100".
    root.insert(4, " width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) +
                       "\" viewBox=\"" + viewBox + "\" preserveAspectRatio=\"none\"");
    return svgText.substr(0, open) + root + svgText.substr(close);
}

} // namespace engine
