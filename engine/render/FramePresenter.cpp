#include "engine/render/FramePresenter.h"

#include "engine/render/DrawList.h"
#include <algorithm>

namespace engine
{

namespace
{

/// Frames after a partial redraw until the frame is drawn whole again (a second at 60 fps).
constexpr int kWholeAfterPartial = 60;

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
    if (sincePartial_ >= 0)
        ++sincePartial_;
    bool whole = whole_ || !device.frameKept() || !(game_ == game) || !(background_ == shownBackground) ||
                 sincePartial_ >= kWholeAfterPartial;
    std::vector<PixelRect> areas;
    long long redrawn = 0;
    if (!whole)
    {
        areas = damagedAreas(quads_, drawn, size,
                             [&device](const TexturedQuad& quad) { return device.cutsCleanly(quad); });
        for (PixelRect area : areas)
            redrawn += areaOf(area);
        whole = 2 * redrawn > areaOf(game);
    }
    if (whole)
    {
        device.beginFrame(game, background);
        device.drawQuads(quads);
        device.present();
        redrawn = areaOf(game);
        sincePartial_ = -1;
    }
    else if (!areas.empty())
    {
        device.drawAreas(areas, background, quads);
        device.presentAreas(areas);
        sincePartial_ = std::max(sincePartial_, 0);
    }
    whole_ = false;
    game_ = game;
    background_ = shownBackground;
    quads_ = std::move(drawn);
    return redrawn;
}

} // namespace engine
