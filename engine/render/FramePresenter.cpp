/*
 * Each call compares the new quads, as the device draws them, with those the previous call left in
 * quads_, and so chooses between a whole frame, some areas or no drawing; whichever it is, the new
 * state is stored for the next comparison.
 */
#include "engine/render/FramePresenter.h"

#include "engine/render/DrawList.h"

namespace engine
{

namespace
{

long long areaOf(PixelRect r)
{
    return static_cast<long long>(r.width) * r.height;
}

} // namespace

long long FramePresenter::show(RenderDevice& device, PixelRect game, Color background,
                               std::span<const TexturedQuad> quads)
{
    const Screen size{game.width, game.height};
    const Color8 shownBackground = color8(background);
    std::vector<DrawnQuad> drawn = drawnQuads(quads, device);
    // whole_ starts true, so the first call never relies on the empty quads_ and the unset game_
    // and background_.
    bool whole = whole_ || !device.frameKept() || !(game_ == game) || !(background_ == shownBackground);
    std::vector<PixelRect> areas;
    long long redrawn = 0;
    if (!whole)
    {
        areas = damagedAreas(quads_, drawn, size,
                             [&device](const TexturedQuad& quad) { return device.cutsCleanly(quad); });
        for (PixelRect area : areas)
            redrawn += areaOf(area);
        // Exactly half still goes by areas: of 100 pixels, 50 redrawn stay areas, 51 make the
        // frame whole.
        whole = 2 * redrawn > areaOf(game);
    }
    if (whole)
    {
        device.beginFrame(game, background);
        device.drawQuads(quads);
        device.present();
        redrawn = areaOf(game);
    }
    else if (!areas.empty())
    {
        device.drawAreas(areas, background, quads);
        device.presentAreas(areas);
    }
    whole_ = false;
    game_ = game;
    background_ = shownBackground;
    quads_ = std::move(drawn);
    return redrawn;
}

} // namespace engine
