// The divisors turn a rectangle's half-width in canvas units into world units for the buttons' scales
// (0.72 for the back button, 0.96 for the take-photo button, 108 canvas units per world unit). The
// edges are measured from the camera, which stands at x 0 when the room starts; a placement after a
// resize may come while the camera looks at an open box, or in the frame a wide screen took it back
// to the centre.
#include "Scripts/PutNearScreen.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

#include <cmath>

void PutNearScreen::describe(engine::TypeBuilder<PutNearScreen>& type)
{
    type.field("tkPht", &PutNearScreen::tkPht)
        .field("rmPht", &PutNearScreen::rmPht)
        .field("back", &PutNearScreen::back)
        .property("screen_width", [](const PutNearScreen& c) { return engine::Value(c.screen_width); })
        .property("screen_height", [](const PutNearScreen& c) { return engine::Value(c.screen_height); });
}

namespace
{
/// Sets w to |x minimum| of the object's rectangle; false (after an error line) without one.
bool halfWidth(const engine::Ref<engine::GameObject>& object, const char* field, float& w)
{
    auto* rect = object ? object->getComponent<engine::RectTransform>() : nullptr;
    if (!rect)
    {
        engine::log::error(std::string("PutNearScreen: field '") + field + "' has no RectTransform");
        return false;
    }
    w = std::fabs(rect->rect().x);
    return true;
}

/// Brings the screen canvas that holds the object in front of the camera as it stands now: a camera
/// moved earlier in this frame takes its canvases along only in the late steps, and a world position
/// set under a canvas left behind would end up shifted by that move.
void canvasToCamera(engine::GameObject& object)
{
    engine::Canvas* canvas = engine::Canvas::of(object);
    while (canvas && !canvas->isRoot())
        canvas = engine::Canvas::of(*canvas->gameObject().parent());
    if (canvas)
        canvas->followCamera();
}

void placeAtX(engine::GameObject& object, float x)
{
    canvasToCamera(object);
    engine::Vec3 position = object.transform().position();
    object.transform().setPosition({x, position.y, 0});
}
} // namespace

void PutNearScreen::start()
{
    place();
}

void PutNearScreen::update()
{
    const engine::Screen screen = world().screen();
    if (static_cast<float>(screen.width) != screen_width ||
        static_cast<float>(screen.height) != screen_height)
        place();
}

void PutNearScreen::place()
{
    screen_width = static_cast<float>(world().screen().width);
    screen_height = static_cast<float>(world().screen().height);
    engine::Camera* camera = engine::Camera::main(world());
    if (!camera)
    {
        engine::log::error("PutNearScreen: no main camera");
        return;
    }
    const float middle = camera->transform().position().x;
    const float c =
        camera->screenToWorldPoint({screen_width, screen_height, camera->nearClipPlane}).x - middle;

    float w = 0;
    if (halfWidth(back, "back", w))
        placeAtX(*back, middle + w / 150 - c + 0.1f);
    if (halfWidth(tkPht, "tkPht", w))
    {
        placeAtX(*tkPht, middle + c - w / 112.5f - 0.1f);
        if (rmPht)
            placeAtX(*rmPht, tkPht->transform().position().x);
        else
            engine::log::error("PutNearScreen: field 'rmPht' is not set");
    }
}
