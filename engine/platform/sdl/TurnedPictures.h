// Internal to the SDL render device: the turned textures of its pictures, each kept for the turn it was
// made for, so that a turned picture is turned once and copied as it is while its turn stays. A swaying
// picture goes back and forth through a few turns, so several are kept per picture, up to a budget of
// bytes. Over it, the turns a picture left and never came back to (the head passing through its tilts as
// it follows a dragged garment) go first, then those it came back to (a curtain's sway, which the plain
// least-recently-drawn order let go just before it came back), then the turns the pictures are drawn at
// now, the least recently drawn first within each; the one drawn last always stays.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <memory>
#include <vector>

namespace engine
{

/// How a picture is drawn turned: the part of it, the drawn size and the turn.
struct Turn
{
    SDL_Rect source{};
    float width = 0, height = 0;
    double degrees = 0;
    SDL_RendererFlip flip = SDL_FLIP_NONE;

    bool operator==(const Turn& other) const
    {
        return SDL_RectEquals(&source, &other.source) && width == other.width && height == other.height &&
               degrees == other.degrees && flip == other.flip;
    }
};

/// The turned textures of every picture of one SDL renderer.
class TurnedPictures
{
  public:
    /// Textures are destroyed only while `rendererAlive` is.
    explicit TurnedPictures(std::weak_ptr<void> rendererAlive) : rendererAlive_(std::move(rendererAlive)) {}
    ~TurnedPictures();
    TurnedPictures(const TurnedPictures&) = delete;
    TurnedPictures& operator=(const TurnedPictures&) = delete;

    /// The most bytes kept (at least the last texture is).
    void setBudget(size_t bytes) { budget_ = bytes; }

    /// The texture kept for `picture` turned this way, now the most recently drawn; null when none is.
    SDL_Texture* find(const void* picture, const Turn& turn);
    /// Keeps a texture just made for `picture` turned this way (owned from now on), letting others go
    /// over budget.
    void keep(const void* picture, const Turn& turn, SDL_Texture* texture);
    /// Lets go of every texture of `picture` (it changed or goes).
    void drop(const void* picture);

  private:
    struct Kept
    {
        const void* picture;
        Turn turn;
        SDL_Texture* texture;
        size_t bytes;
        /// Drawn again after its picture was drawn turned another way.
        bool cameBack;
    };

    std::vector<Kept>::iterator leastWanted();
    void destroy(SDL_Texture* texture) const;

    std::weak_ptr<void> rendererAlive_;
    /// The least recently drawn first.
    std::vector<Kept> kept_;
    size_t bytes_ = 0;
    size_t budget_ = 0;
};

} // namespace engine
