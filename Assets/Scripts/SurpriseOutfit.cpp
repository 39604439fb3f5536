/*
 * Builds the outfit as a series of random draws, each appended to the result, so the order of the
 * draws is the order of wearing. The item lists are only read, and groups are gathered in list
 * order, so equal lists and an equal random state give an equal outfit.
 */
#include "Scripts/SurpriseOutfit.h"

#include "engine/core/Random.h"

#include <algorithm>
#include <string>

namespace
{

bool isGarment(const std::string& group)
{
    return group == "ust" || group == "alt" || group == "uzun";
}

/// The groups of `items` in list order, each once.
std::vector<std::string> groupsOf(const std::vector<Item>& items)
{
    std::vector<std::string> groups;
    for (const Item& item : items)
        if (std::find(groups.begin(), groups.end(), item.getGroup()) == groups.end())
            groups.push_back(item.getGroup());
    return groups;
}

/// One item of `group` drawn at random, appended to `outfit`; nothing when the group is empty.
void drawOne(const std::vector<Item>& items, const std::string& group, bool left, engine::Random& random,
             std::vector<SurpriseItem>& outfit)
{
    std::vector<int> ids;
    for (const Item& item : items)
        if (item.getGroup() == group)
            ids.push_back(item.getId());
    // The upper bound is exclusive: three ids give an index from 0 to 2. A group without items
    // uses up no random number.
    if (!ids.empty())
        outfit.push_back({left, ids[static_cast<size_t>(random.range(0, static_cast<int>(ids.size())))]});
}

bool hasGroup(const std::vector<Item>& items, const std::string& group)
{
    return std::any_of(items.begin(), items.end(),
                       [&](const Item& item) { return item.getGroup() == group; });
}

} // namespace

std::vector<SurpriseItem> drawSurprise(const std::vector<Item>& clothes, const std::vector<Item>& accessories,
                                       engine::Random& random)
{
    std::vector<SurpriseItem> outfit;
    const bool separates = hasGroup(clothes, "ust") && hasGroup(clothes, "alt");
    const bool dress = hasGroup(clothes, "uzun");
    // With both choices in the list, a 0 out of 0 and 1 picks the long garment, an even chance.
    // Without a complete top and bottom it is taken with no draw at all.
    if (dress && (!separates || random.range(0, 2) == 0))
        drawOne(clothes, "uzun", true, random, outfit);
    else
    {
        drawOne(clothes, "ust", true, random, outfit);
        drawOne(clothes, "alt", true, random, outfit);
    }
    for (const std::string& group : groupsOf(clothes))
        if (!isGarment(group))
            drawOne(clothes, group, true, random, outfit);

    std::vector<std::string> kinds = groupsOf(accessories);
    std::erase_if(kinds, isGarment);
    // Asks for 0, 1 or 2 accessories, capped by the number of groups there are.
    const int count = std::min(random.range(0, 3), static_cast<int>(kinds.size()));
    // A partial shuffle: each turn swaps a group from position i or later into position i, so no
    // group comes up twice. With groups A, B, C and picks 2 and 1, the first turn leaves C, B, A
    // and draws from C, and the second draws from B.
    for (int i = 0; i < count; ++i)
    {
        const size_t pick = static_cast<size_t>(random.range(i, static_cast<int>(kinds.size())));
        std::swap(kinds[static_cast<size_t>(i)], kinds[pick]);
        drawOne(accessories, kinds[static_cast<size_t>(i)], false, random, outfit);
    }
    return outfit;
}
