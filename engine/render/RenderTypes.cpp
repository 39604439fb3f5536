/*
 * Enters the render components in the type registry under fixed text names.
 */
#include "engine/render/RenderTypes.h"

#include "engine/core/Registry.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/SurfaceRenderer.h"

namespace engine
{

void registerRenderTypes()
{
    // The name is a separate string, so renaming the class leaves it unchanged.
    registerComponent<Camera>("Camera");
    registerComponent<SpriteRenderer>("SpriteRenderer");
    registerComponent<SurfaceRenderer>("SurfaceRenderer");
}

} // namespace engine
