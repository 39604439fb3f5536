/*
 * Passes pointer events and game time to a PressHold, which each update asks whether to act and
 * then lets pose the picture.
 */
#include "Scripts/HeldControl.h"

#include "engine/core/World.h"

float HeldControl::holdProgress() const
{
    return hold_.progress(world().time());
}

bool HeldControl::isWiggling() const
{
    return hold_.wiggling(world().time());
}

void HeldControl::start()
{
    // Must be read before the first pose, which scales from it.
    restScale_ = transform().localScale();
    hold_.seconds = holdSeconds;
}

void HeldControl::update()
{
    // Copied every frame, so a changed holdSeconds also reaches a press already under way.
    hold_.seconds = holdSeconds;
    if (hold_.acts(world().time()))
        holdDone();
    hold_.pose(transform(), restScale_, world().time());
}

bool HeldControl::onPointerDown(const engine::PointerEvent&)
{
    hold_.seconds = holdSeconds;
    hold_.press(world().time());
    return true;
}

bool HeldControl::onPointerUp(const engine::PointerEvent&)
{
    hold_.release(world().time());
    return true;
}

bool HeldControl::onPointerExit(const engine::PointerEvent&)
{
    hold_.cancel();
    return true;
}

void HeldControl::onDisable()
{
    hold_.reset(transform(), restScale_);
}
