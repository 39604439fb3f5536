// The component of every item button of a wardrobe panel: it names the button's parts and carries the
// item's group and id, which the wearing rules read from buttons they find by name.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"

#include <string>

namespace engine
{
class Button;
class UiImage;
} // namespace engine

/// An item button's parts and item (component "SampleButton").
class SampleButton : public engine::Component
{
  public:
    /// The clickable button of the item button (scene data: the template's own Button).
    engine::Ref<engine::Button> button;
    /// The icon image, on child 0 of the item button (scene data).
    engine::Ref<engine::UiImage> icon;
    /// The item's group, set when the button is made.
    std::string group;
    /// The item's id, set when the button is made.
    int id = 0;

    static void describe(engine::TypeBuilder<SampleButton>& type);
};
