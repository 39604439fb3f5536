// The voice goes out through the child's own sound source when her object is there at start; with the
// mother chosen there is no active "ravlo", and the line then plays through this object's own source
// (one is added when the object has none), so a call is never silent and the mouth still moves for
// the clip's length.
#include "Scripts/RavloSounds.h"

#include "Scripts/Lookup.h"
#include "engine/animation/Animator.h"
#include "engine/core/World.h"

namespace
{
constexpr Lookup kFind{"RavloSounds"};
constexpr const char* kMouth = "mouth";

void setMouth(engine::GameObject& object, bool talking)
{
    if (auto* animator = kFind.component<engine::Animator>(&object, "Animator"))
        animator->setBool(kMouth, talking);
}
} // namespace

void RavloSounds::describe(engine::TypeBuilder<RavloSounds>& type)
{
    type.field("clip", &RavloSounds::clip)
        .property("source",
                  [](const RavloSounds& sounds) {
                      return sounds.source_ ? engine::Value(sounds.source_->gameObject().path())
                                            : engine::Value(nullptr);
                  })
        .operation("headSound", &RavloSounds::headSound);
}

void RavloSounds::start()
{
    if (engine::GameObject* child = world().find("ravlo"))
    {
        source_ = kFind.component<engine::AudioSource>(child, "AudioSource");
    }
    if (!source_)
        useOwnSource();
}

void RavloSounds::useOwnSource()
{
    source_ = gameObject().getComponent<engine::AudioSource>();
    if (!source_)
        source_ = gameObject().addComponent<engine::AudioSource>();
}

void RavloSounds::headSound()
{
    startRoutine(mouthAnim());
}

engine::Routine RavloSounds::mouthAnim()
{
    setMouth(gameObject(), true);
    if (!source_)
        useOwnSource();
    if (clip)
        source_->playOneShot(clip, 1);
    else
        kFind.error("'" + gameObject().path() + "' has no clip");
    co_await engine::WaitSeconds{engine::clipWait(clip)};
    setMouth(gameObject(), false);
}
