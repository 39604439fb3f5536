/*
 * Copies the state of the control's image onto the group's alpha in each lateUpdate; shown() reads
 * the answer back from that alpha, so it tells the state of the last copy.
 */
#include "Scripts/Viewfinder.h"

#include "Scripts/Lookup.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UiImage.h"

namespace
{
constexpr Lookup kFind{"Viewfinder"};
}

void Viewfinder::describe(engine::TypeBuilder<Viewfinder>& type)
{
    type.field("control", &Viewfinder::control)
        .property("shown", [](const Viewfinder& viewfinder) { return engine::Value(viewfinder.shown()); });
}

bool Viewfinder::shown() const
{
    auto* group = gameObject().getComponent<engine::CanvasGroup>();
    return group && group->alpha > 0;
}

void Viewfinder::lateUpdate()
{
    auto* group = kFind.component<engine::CanvasGroup>(&gameObject(), "CanvasGroup");
    auto* image = kFind.fieldComponent<engine::UiImage>(control, "control", "Image");
    // A missing control or image counts as hidden.
    if (group)
        group->alpha = image && image->isActiveAndEnabled() ? 1.0f : 0.0f;
}
