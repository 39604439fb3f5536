/*
 * Keeps the turned textures in one list ordered by when they were last drawn and lets some go once
 * their summed bytes pass the budget. Finding one moves it to the back and keeping one adds it
 * there, so the place in the list is the only record of age. The choice of what goes next reads
 * that order together with the mark set when a picture came back to an earlier turn.
 */
#include "engine/platform/sdl/TurnedPictures.h"

#include <algorithm>

namespace engine
{

TurnedPictures::~TurnedPictures()
{
    for (const Kept& kept : kept_)
        destroy(kept.texture);
}

SDL_Texture* TurnedPictures::find(const void* picture, const Turn& turn)
{
    auto at = std::find_if(kept_.begin(), kept_.end(),
                           [&](const Kept& kept) { return kept.picture == picture && kept.turn == turn; });
    if (at == kept_.end())
        return nullptr;
    // Must come before the rotation: an entry of the same picture further back shows it was drawn
    // another way since, and at the back nothing follows.
    at->cameBack = at->cameBack || std::any_of(at + 1, kept_.end(),
                                               [&](const Kept& kept) { return kept.picture == picture; });
    std::rotate(at, at + 1, kept_.end());
    return kept_.back().texture;
}

void TurnedPictures::keep(const void* picture, const Turn& turn, SDL_Texture* texture)
{
    int w = 0, h = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
    const size_t bytes = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
    kept_.push_back({picture, turn, texture, bytes, false});
    bytes_ += bytes;
    // The newest texture stays even when it is over the budget alone.
    while (bytes_ > budget_ && kept_.size() > 1)
    {
        auto going = leastWanted();
        bytes_ -= going->bytes;
        destroy(going->texture);
        kept_.erase(going);
    }
}

void TurnedPictures::drop(const void* picture)
{
    std::erase_if(kept_,
                  [&](const Kept& kept)
                  {
                      if (kept.picture != picture)
                          return false;
                      bytes_ -= kept.bytes;
                      destroy(kept.texture);
                      return true;
                  });
}

/// The texture to let go first, never the last drawn: a turn its picture has left and never came back
/// to, then one it has left and came back to, then a picture's latest turn; the least recently drawn
/// first within each.
std::vector<TurnedPictures::Kept>::iterator TurnedPictures::leastWanted()
{
    auto rank = [&](std::vector<Kept>::iterator at)
    {
        const bool left =
            std::any_of(at + 1, kept_.end(), [&](const Kept& kept) { return kept.picture == at->picture; });
        return left ? (at->cameBack ? 1 : 0) : 2;
    };
    auto going = kept_.begin();
    int goingRank = rank(going);
    // Skips the last entry; on equal rank the earlier one wins, and rank 0 ends the search.
    for (auto at = kept_.begin() + 1; goingRank > 0 && at + 1 != kept_.end(); ++at)
        if (const int r = rank(at); r < goingRank)
        {
            going = at;
            goingRank = r;
        }
    return going;
}

void TurnedPictures::destroy(SDL_Texture* texture) const
{
    if (!rendererAlive_.expired())
        SDL_DestroyTexture(texture);
}

} // namespace engine
