// The turned textures the SDL device keeps: which go once they hold more than their budget.
#include "engine/platform/sdl/TurnedPictures.h"

#include <gtest/gtest.h>

#include <memory>

using engine::Turn;
using engine::TurnedPictures;

namespace
{

constexpr int kSide = 10;
constexpr size_t kTextureBytes = kSide * kSide * 4;

/// An SDL software renderer drawing into a picture of its own, and the turned textures of two pictures
/// on it: a curtain that sways and a head that tilts.
class TurnedPicturesTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(surface_, nullptr);
        renderer_ = SDL_CreateSoftwareRenderer(surface_);
        ASSERT_NE(renderer_, nullptr);
        turned_ = std::make_unique<TurnedPictures>(alive_);
    }
    void TearDown() override
    {
        turned_.reset();
        SDL_DestroyRenderer(renderer_);
        SDL_FreeSurface(surface_);
    }

    static Turn turn(double degrees) { return {{0, 0, kSide, kSide}, kSide, kSide, degrees}; }

    /// Draws `picture` turned by `degrees` in the current frame: true when its texture was kept, else
    /// it is made (and kept) now.
    bool draw(const void* picture, double degrees)
    {
        if (turned_->find(picture, turn(degrees)))
            return true;
        SDL_Texture* made =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, kSide, kSide);
        EXPECT_NE(made, nullptr);
        turned_->keep(picture, turn(degrees), made);
        return false;
    }

    const int curtain_ = 0;
    const int head_ = 0;
    std::shared_ptr<int> alive_ = std::make_shared<int>();
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<TurnedPictures> turned_;
};

TEST_F(TurnedPicturesTest, TurnsComeBackToOutstayTurnsPassedThrough)
{
    turned_->setBudget(4 * kTextureBytes);
    // The curtain sways slowly between two turns, three frames each, and comes back to both.
    for (int frame = 0; frame < 12; ++frame)
        draw(&curtain_, frame / 3 % 2 ? -1.0 : 1.0);
    // While it hangs at one of them, the head tilts through six new turns, one a frame: the curtain's
    // other turn is the least recently drawn, yet the head's earlier tilts go first.
    for (int tilt = 0; tilt < 6; ++tilt)
    {
        EXPECT_TRUE(draw(&curtain_, 1.0));
        EXPECT_FALSE(draw(&head_, 0.25 * (tilt + 1)));
    }
    EXPECT_TRUE(draw(&curtain_, -1.0)) << "the sway's other turn is still kept";
    EXPECT_TRUE(draw(&head_, 1.5)) << "so is the head's last tilt";
    EXPECT_FALSE(draw(&head_, 1.0)) << "its earlier tilts went";

    // Over a smaller budget, the turns the pictures are drawn at now stay longest.
    turned_->setBudget(2 * kTextureBytes);
    EXPECT_FALSE(draw(&head_, 5.0));
    EXPECT_TRUE(draw(&head_, 5.0));
    EXPECT_TRUE(draw(&curtain_, -1.0)) << "the turn the curtain hangs at";
    EXPECT_FALSE(draw(&curtain_, 1.0)) << "let go although it came back: the curtain left it";
}

} // namespace
