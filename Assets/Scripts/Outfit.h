// What a character wears, as it is kept between visits of her wardrobe room: one item name per body
// area. It is stored as a versioned text preference per character ("outfit_ravlo", "outfit_ravlo_mom"),
// by item name rather than list position, so a changed item list drops only the items it no longer has.
#pragma once

#include <map>
#include <optional>
#include <string>

/// The worn item names by body area group.
struct Outfit
{
    std::map<std::string, std::string> worn;

    bool operator==(const Outfit&) const = default;
};

/// The preference key of the outfit of the character object named `character`.
std::string outfitKey(const std::string& character);

/// The stored text of an outfit: "1;group=name;group=name" (version 1, groups in order).
std::string writeOutfit(const Outfit& outfit);

/// Reads a stored outfit; nullopt with `reason` set when the text is of an unknown version, is not
/// well formed, or breaks the wearing rules (a long garment worn with a top or a bottom).
std::optional<Outfit> readOutfit(const std::string& text, std::string& reason);

/// The garments that make `outfit` a whole one, "group=name" joined by ';' in group order: a top and a
/// bottom, or a long garment, together with shoes. Empty when the outfit is not whole; accessories never
/// count, so two whole outfits differ only when one of these garments does.
std::string wholeOutfit(const Outfit& outfit);
