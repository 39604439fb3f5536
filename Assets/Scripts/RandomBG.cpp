#include "Scripts/RandomBG.h"

#include "Scripts/AudioController.h"
#include "Scripts/GamePreferences.h"
#include "engine/animation/Animation.h"
#include "engine/core/Log.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/core/World.h"

RAVLO_REGISTER_COMPONENT(RandomBG);

void RandomBG::describe(engine::TypeBuilder<RandomBG>& type)
{
    type.field("ravlo", &RandomBG::ravlo)
        .field("mom", &RandomBG::mom)
        .field("bLeft", &RandomBG::bLeft)
        .field("bRight", &RandomBG::bRight)
        .operation("randomBG", &RandomBG::randomBG);
}

namespace
{
int drawBackgroundNumber(engine::World& world)
{
    return world.services().random.range(1, 3);
}

void setActive(const engine::Ref<engine::GameObject>& object, bool active, const char* field)
{
    if (object)
        object->setActive(active);
    else
        engine::log::error(std::string("RandomBG: field '") + field + "' is not set");
}

void playEntrance(const engine::Ref<engine::Animation>& player, const char* field)
{
    if (player)
        player->play();
    else
        engine::log::error(std::string("RandomBG: field '") + field + "' is not set");
}
} // namespace

void RandomBG::start()
{
    AudioController* audio = AudioController::find(world());
    if (!audio)
        engine::log::error("RandomBG: no object 'AudioController'");
    else if (audio->lastLevel == "CharacterChooser")
    {
        playEntrance(bLeft, "bLeft");
        playEntrance(bRight, "bRight");
    }

    int player = prefs::get(world(), prefs::kPlayer, 0);
    if (player == 1)
    {
        setActive(mom, true, "mom");
        setActive(ravlo, false, "ravlo");
    }
    else if (player == 0)
    {
        setActive(mom, false, "mom");
        setActive(ravlo, true, "ravlo");
    }

    int n = drawBackgroundNumber(world());
    if (auto* renderer = gameObject().getComponent<engine::SpriteRenderer>())
        renderer->sprite = engine::loadSprite("bg" + std::to_string(n));
    else
        engine::log::error("RandomBG: '" + gameObject().path() + "' has no SpriteRenderer");

    if (audio)
    {
        audio->stopMusicClip();
        audio->playMusicClip(n, 1);
    }
}

void RandomBG::randomBG()
{
    auto* renderer = gameObject().getComponent<engine::SpriteRenderer>();
    if (!renderer)
    {
        engine::log::error("RandomBG: '" + gameObject().path() + "' has no SpriteRenderer");
        return;
    }
    int n = drawBackgroundNumber(world());
    while (renderer->spriteName() == "cadir" + std::to_string(n))
        n = drawBackgroundNumber(world());
    renderer->sprite = engine::loadSprite("bg" + std::to_string(n));
}
