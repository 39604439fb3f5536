/*
 * Runs a spoken line as one routine that switches the mouth on, waits and switches it off.
 */
#include "Scripts/Voice.h"

#include "Scripts/AudioController.h"
#include "Scripts/Lookup.h"
#include "engine/animation/Animator.h"

namespace
{
constexpr Lookup kFind{"Voice"};

void setMouth(const engine::Ref<engine::GameObject>& character, const std::string& mouth, bool talking)
{
    if (engine::Animator* animator =
            character ? kFind.component<engine::Animator>(character.get(), "Animator") : nullptr)
        animator->setBool(mouth, talking);
}
} // namespace

// The character and the mouth's name are taken by value because they are used again after the
// wait, when the caller's own variables may be gone.
engine::Routine speak(engine::World& world, engine::Ref<engine::GameObject> character, std::string mouth,
                      Sound line)
{
    AudioController* audio = AudioController::find(world);
    if (!audio)
        co_return;
    setMouth(character, mouth, true);
    AudioController::playSound(world, line);
    co_await engine::WaitSeconds{audio->soundWait(line)};
    setMouth(character, mouth, false);
}
