/*
 * Sets up JSON text, then registers each module's component types in turn.
 */
#include "engine/EngineTypes.h"

#include "engine/animation/AnimationTypes.h"
#include "engine/audio/AudioTypes.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/reflect/Json.h"
#include "engine/render/RenderTypes.h"
#include "engine/ui/UiTypes.h"

namespace engine
{

// No guard here: a second call reruns every step, so each must tolerate repeats.
void registerEngineTypes()
{
    installJsonText();
    registerRenderTypes();
    registerUiTypes();
    registerPhysicsTypes();
    registerAnimationTypes();
    registerAudioTypes();
}

} // namespace engine
