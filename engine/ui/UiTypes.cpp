/*
 * Ties the UI component classes to the text names under which the type registry knows them, which
 * need not be the class names (UiImage goes in as "Image"), so it has to run before a component is
 * looked up by name.
 */
#include "engine/ui/UiTypes.h"

#include "engine/core/Registry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ClipRect.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiImage.h"

namespace engine
{

void registerUiTypes()
{
    registerComponent<Button>("Button");
    registerComponent<Canvas>("Canvas");
    registerComponent<CanvasGroup>("CanvasGroup");
    registerComponent<ClipRect>("ClipRect");
    registerComponent<GridLayoutGroup>("GridLayoutGroup");
    registerComponent<RectTransform>("RectTransform");
    registerComponent<ScrollRect>("ScrollRect");
    registerComponent<Scrollbar>("Scrollbar");
    registerComponent<UiImage>("Image");
}

} // namespace engine
