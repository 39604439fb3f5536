/*
 * HeldControl times the press and moves the picture; this class only turns a completed hold into
 * the scene-bound onHeld actions.
 */
#include "Scripts/HeldButton.h"

void HeldButton::describe(engine::TypeBuilder<HeldButton>& type)
{
    type.field("onHeld", &HeldButton::onHeld)
        .field("holdSeconds", &HeldButton::holdSeconds)
        .property("holdProgress", [](const HeldButton& b) { return engine::Value(b.holdProgress()); })
        .property("wiggling", [](const HeldButton& b) { return engine::Value(b.isWiggling()); });
}

void HeldButton::holdDone()
{
    onHeld.invoke();
}
