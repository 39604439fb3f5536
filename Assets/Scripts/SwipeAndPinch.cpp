// One moved finger that lies on a collider bearing the character's name puts her pivot under the
// finger; two fingers change her scale by the change of their distance. While the component runs, the
// backends turn the mouse wheel into an emulated pinch, so the same rule sizes her on the desktop.
#include "Scripts/SwipeAndPinch.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Camera.h"

namespace
{
constexpr float kMinScale = 0.25f;
constexpr float kMaxScale = 1;
} // namespace

void SwipeAndPinch::describe(engine::TypeBuilder<SwipeAndPinch>& type)
{
    type.property(
            "CrObject", [](const SwipeAndPinch& swipe)
            { return swipe.CrObject_ ? engine::Value(swipe.CrObject_->path()) : engine::Value(nullptr); })
        .property("scalar", [](const SwipeAndPinch& swipe) { return engine::Value(swipe.scalar_); });
}

void SwipeAndPinch::start()
{
    CrObject_ = &gameObject();
    scalar_ = 0.015f;
}

void SwipeAndPinch::onEnable()
{
    world().input().pinchEmulation = true;
}

void SwipeAndPinch::onDisable()
{
    world().input().pinchEmulation = false;
}

void SwipeAndPinch::update()
{
    if (!CrObject_)
        return;
    const engine::Input& input = world().input();
    if (input.touchCount() == 1)
        swipe(input.touch(0));
    else if (input.touchCount() == 2)
        pinch(input.touch(0), input.touch(1));
}

void SwipeAndPinch::swipe(const engine::Touch& touch)
{
    if (touch.phase != engine::TouchPhase::Moved)
        return;
    engine::Camera* camera = engine::Camera::main(world());
    if (!camera)
    {
        engine::log::error("SwipeAndPinch: no main camera");
        return;
    }
    engine::Vec3 w = camera->screenToWorldPoint({touch.position.x, touch.position.y, 0});
    for (engine::Collider2D* hit : engine::overlapPointAll(world(), {w.x, w.y}))
        if (hit->gameObject().name() == CrObject_->name())
            CrObject_->transform().setPosition({w.x, w.y, 0});
}

void SwipeAndPinch::pinch(const engine::Touch& first, const engine::Touch& second)
{
    engine::Vec2 before = (first.position - first.deltaPosition) - (second.position - second.deltaPosition);
    float k = (before.length() - (first.position - second.position).length()) * scalar_;
    engine::Transform& place = CrObject_->transform();
    engine::Vec3 scale = place.localScale();
    scale.x = engine::clampf(scale.x - k, kMinScale, kMaxScale);
    scale.y = engine::clampf(scale.y - k, kMinScale, kMaxScale);
    place.setLocalScale(scale);
}
