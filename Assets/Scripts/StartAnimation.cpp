#include "Scripts/StartAnimation.h"

#include "Scripts/AudioController.h"
#include "engine/animation/Animation.h"
#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

RAVLO_REGISTER_COMPONENT(StartAnimation);

void StartAnimation::describe(engine::TypeBuilder<StartAnimation>&) {}

namespace
{
engine::GameObject* required(engine::World& world, const char* name)
{
    engine::GameObject* object = world.find(name);
    if (!object)
        engine::log::error(std::string("StartAnimation: no object '") + name + "'");
    return object;
}

void playDefaultClip(engine::World& world, const char* name)
{
    if (engine::GameObject* object = required(world, name))
    {
        if (auto* player = object->getComponent<engine::Animation>())
            player->play();
        else
            engine::log::error(std::string("StartAnimation: '") + name + "' has no Animation");
    }
}
} // namespace

void StartAnimation::update()
{
    if (world().startupScreenShowing())
        return;

    AudioController* audio = AudioController::find(world());
    if (!audio)
        engine::log::error("StartAnimation: no object 'AudioController'; the entrance is skipped");
    else if (audio->lastLevel == "Main")
    {
        playDefaultClip(world(), "Ch1");
        playDefaultClip(world(), "Ch2");
        if (engine::GameObject* header = required(world(), "Header"))
            header->transform().setPosition({0, 3.54f, -1});
    }
    else
    {
        if (engine::GameObject* play = required(world(), "Play"))
        {
            if (auto* animator = play->getComponent<engine::Animator>())
            {
                animator->setBool("idle", false);
                animator->setBool("start", true);
            }
            else
                engine::log::error("StartAnimation: 'Play' has no Animator");
        }
        playDefaultClip(world(), "Header");
    }

    if (audio)
    {
        audio->stopMusicClip();
        audio->playMusicClip(0, 1);
    }
    world().destroy(this);
}
