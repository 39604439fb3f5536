/*
 * Registers the button's two part references and its item's group and id under their field names.
 */
#include "Scripts/SampleButton.h"

#include "engine/ui/Button.h"
#include "engine/ui/UiImage.h"

void SampleButton::describe(engine::TypeBuilder<SampleButton>& type)
{
    type.field("button", &SampleButton::button)
        .field("icon", &SampleButton::icon)
        .field("group", &SampleButton::group)
        .field("id", &SampleButton::id);
}
