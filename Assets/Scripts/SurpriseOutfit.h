// A surprise outfit drawn from the two boxes' item lists. It always obeys the wearing rules: a top and a
// bottom or a long garment, one item of every other group of the clothes box (the shoes), and up to two
// accessories of different groups from the accessories box.
#pragma once

#include "Scripts/Item.h"

#include <vector>

namespace engine
{
class Random;
} // namespace engine

/// One item of a surprise outfit: the box that holds it and its id there.
struct SurpriseItem
{
    /// In the left box (clothes); else in the right box (accessories).
    bool left;
    int id;

    bool operator==(const SurpriseItem&) const = default;
};

/// Draws an outfit, in wearing order: the garments first, then the shoes, then the accessories. A part
/// the lists lack is left out (no long garment in the list: always a top and a bottom). `random` is the
/// game's seeded source, so a seed repeats the same outfits.
std::vector<SurpriseItem> drawSurprise(const std::vector<Item>& clothes, const std::vector<Item>& accessories,
                                       engine::Random& random);
