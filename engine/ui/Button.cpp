/*
 * Turns the pointer hooks into a tint and a click. A press is accepted only if canReact passes at
 * that moment; from then on pressed_ carries it, so leaving the button drops the tint and coming
 * back restores it until the release clears both.
 */
#include "engine/ui/Button.h"

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UiImage.h"

namespace engine
{

void Button::describe(TypeBuilder<Button>& type)
{
    type.field("onClick", &Button::onClick)
        .field("interactable", &Button::interactable)
        .field("targetGraphic", &Button::targetGraphic)
        .field("pressedColor", &Button::pressedColor)
        .operation("click", &Button::click);
}

namespace
{
bool canReact(const Button& button)
{
    return button.interactable && button.isActiveAndEnabled() &&
           CanvasGroup::interactableAt(button.gameObject());
}
} // namespace

void Button::click()
{
    if (canReact(*this))
        onClick.invoke();
}

UiImage* Button::target() const
{
    return targetGraphic ? targetGraphic.get() : gameObject().getComponent<UiImage>();
}

void Button::showPressed(bool pressed)
{
    if (UiImage* image = target())
        image->setTint(pressed ? pressedColor : Color{});
}

bool Button::onPointerDown(const PointerEvent&)
{
    // A refused press still counts as handled, so it does not climb to a control further up.
    if (!canReact(*this))
        return true;
    pressed_ = true;
    showPressed(true);
    return true;
}

bool Button::onPointerUp(const PointerEvent&)
{
    pressed_ = false;
    showPressed(false);
    return true;
}

bool Button::onPointerEnter(const PointerEvent&)
{
    if (pressed_)
        showPressed(true);
    return true;
}

bool Button::onPointerExit(const PointerEvent&)
{
    showPressed(false);
    return true;
}

bool Button::onPointerClick(const PointerEvent&)
{
    click();
    return true;
}

void Button::onDisable()
{
    // A disabled component receives no more pointer hooks, so the release that would clear the
    // press never reaches it.
    pressed_ = false;
    showPressed(false);
}

} // namespace engine
