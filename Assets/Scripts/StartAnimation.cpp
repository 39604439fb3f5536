/*
 * Waits out the start-up screen, then does everything in a single update: it picks the entrance by
 * the controller's lastLevel, restarts the music and destroys this component, so nothing here runs
 * twice.
 */
#include "Scripts/StartAnimation.h"

#include "Scripts/AudioController.h"
#include "Scripts/Lookup.h"
#include "engine/animation/Animation.h"
#include "engine/animation/Animator.h"
#include "engine/core/World.h"

void StartAnimation::describe(engine::TypeBuilder<StartAnimation>&) {}

namespace
{
constexpr Lookup kFind{"StartAnimation"};

void playDefaultClip(engine::World& world, const char* name)
{
    if (auto* player = kFind.component<engine::Animation>(world, name, "Animation"))
        player->play();
}
} // namespace

void StartAnimation::update()
{
    if (world().startupScreenShowing())
        return;

    AudioController* audio = AudioController::find(world());
    if (!audio)
        kFind.error("no object 'AudioController'; the entrance is skipped");
    else if (audio->lastLevel == "Main")
    {
        playDefaultClip(world(), "Ch1");
        playDefaultClip(world(), "Ch2");
        // The short entrance puts the header straight at its place, while the full one plays the
        // header's clip.
        if (engine::GameObject* header = kFind.object(world(), "Header"))
            header->transform().setPosition({0, 3.54f, -1});
    }
    else
    {
        if (auto* animator = kFind.component<engine::Animator>(world(), "Play", "Animator"))
        {
            animator->setBool("idle", false);
            animator->setBool("start", true);
        }
        playDefaultClip(world(), "Header");
    }

    if (audio)
    {
        audio->stopMusicClip();
        audio->playMusicClip(0, 1);
    }
    // Reached without a controller as well, so the error above is logged once instead of every
    // frame. Passing the component, not its object, leaves the object in the scene.
    world().destroy(this);
}
