// A clickable control: a press released over it runs its click actions (scene-bound calls and code
// callbacks), unless the press turned into a drag (a scroll). While the component is disabled or not
// interactable a press does nothing. While pressed, its target image is tinted.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"

namespace engine
{

class UiImage;

/// A button (component "Button").
class Button : public Component
{
  public:
    /// Actions run on a click, in the order added.
    Event onClick;
    /// False: presses and clicks are ignored (the button stays visible).
    bool interactable = true;
    /// Image tinted while pressed; the image on the button's object when unset.
    Ref<UiImage> targetGraphic;
    /// Multiplier on the target image's colour while pressed.
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};

    /// Runs onClick when the button is interactable, enabled and on an active object (code and scenario
    /// use; the UI event system calls it on a click).
    void click();
    /// A press on the button is under way.
    bool pressed() const { return pressed_; }

    bool onPointerDown(const PointerEvent& event) override;
    bool onPointerUp(const PointerEvent& event) override;
    bool onPointerEnter(const PointerEvent& event) override;
    bool onPointerExit(const PointerEvent& event) override;
    bool onPointerClick(const PointerEvent& event) override;
    void onDisable() override;
    static void describe(TypeBuilder<Button>& type);

  private:
    UiImage* target() const;
    void showPressed(bool pressed);
    bool pressed_ = false;
};

} // namespace engine
