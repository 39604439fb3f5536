#include "Scripts/HeldButton.h"

#include "engine/core/World.h"

void HeldButton::describe(engine::TypeBuilder<HeldButton>& type)
{
    type.field("onHeld", &HeldButton::onHeld)
        .field("holdSeconds", &HeldButton::holdSeconds)
        .property("holdProgress",
                  [](const HeldButton& b) { return engine::Value(b.hold_.progress(b.world().time())); })
        .property("wiggling",
                  [](const HeldButton& b) { return engine::Value(b.hold_.wiggling(b.world().time())); });
}

void HeldButton::start()
{
    restScale_ = transform().localScale();
}

void HeldButton::update()
{
    hold_.seconds = holdSeconds;
    if (hold_.acts(world().time()))
        onHeld.invoke();
    hold_.pose(transform(), restScale_, world().time());
}

bool HeldButton::onPointerDown(const engine::PointerEvent&)
{
    hold_.seconds = holdSeconds;
    hold_.press(world().time());
    return true;
}

bool HeldButton::onPointerUp(const engine::PointerEvent&)
{
    hold_.release(world().time());
    return true;
}

bool HeldButton::onPointerExit(const engine::PointerEvent&)
{
    hold_.cancel();
    return true;
}

void HeldButton::onDisable()
{
    hold_.reset(transform(), restScale_);
}
