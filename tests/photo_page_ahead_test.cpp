// The photo page on the real game, drawn headless: the request makes every picture the page and the
// flash will show at the size they will show at, so no frame of theirs draws a texture scaled.
#include "app/App.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UiImage.h"
#include "game_run.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
namespace fs = std::filesystem;

class PhotoPageAhead : public game_run::GameRun
{
  protected:
    PhotoPageAhead() : GameRun("photo page") {}

    void SetUp() override { openScratch("photo-page", "", "Pictures"); }
    void TearDown() override { closeScratch(); }

    /// Pictures the renderer holds for the sizes the sprite of `object`'s image is drawn at.
    int drawnSizesOf(const char* object)
    {
        engine::GameObject* found = app->world().findAll(object).at(0);
        const engine::SpriteRef& sprite = found->getComponent<engine::UiImage>()->sprite;
        return app->world().system<engine::Renderer>()->held(*sprite).drawnSizes;
    }
};

TEST_F(PhotoPageAhead, TheFirstPhotoMakesThePageTheSignAndTheFlashAtTheirShownSizes)
{
    // The page has never been shown (its backdrop is stretched over a screen it was never laid out
    // for), the not-kept sign is hidden and the flash is still clear when the photo is asked for.
    ASSERT_TRUE(openGame(1280, 720));
    ASSERT_EQ(play("seed 1" + game_run::kIntoTheChildsRoom + "press TakePhotoButton\nwait 1f\n"), "");
    struct Case
    {
        const char* object;
        int sizes;
    };
    for (Case c : {Case{"Dim", 1}, Case{"Frame", 1}, Case{"NotKept", 1},
                   Case{"Click", 2} /* the flash, and the page's backing under the photo */})
        EXPECT_EQ(drawnSizesOf(c.object), c.sizes) << c.object;
}

} // namespace
