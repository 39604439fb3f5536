// The room shown is an index into the scene's room list. The start draws it at random; the room control
// steps it on. A step swaps the music and the photo backdrop at once and puts the new background on the
// fade layer, whose alpha rises from 0 to 1; at the end the background itself takes the picture and the
// layer hides again, so at rest exactly one picture is drawn. A room's moving pieces are drawn in the
// background's order just after it: during a fade the old room's pieces fade out with it under the layer,
// and the new room's pieces come on when the fade ends. The renderer keeps the pictures of the room
// shown and of the next one, made ahead so the room control fades it in at once; the other rooms'
// pictures go (at 4K each room's are about 70 MB).
#include "Scripts/RandomBG.h"

#include "Scripts/AudioController.h"
#include "Scripts/GamePreferences.h"
#include "engine/animation/Animation.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/SurfaceRenderer.h"

void Room::describe(engine::RecordBuilder<Room>& record)
{
    record.field("background", &Room::background)
        .field("music", &Room::music)
        .field("photoBackdrop", &Room::photoBackdrop)
        .field("surround", &Room::surround)
        .field("life", &Room::life);
}

void RandomBG::describe(engine::TypeBuilder<RandomBG>& type)
{
    type.field("ravlo", &RandomBG::ravlo)
        .field("mom", &RandomBG::mom)
        .field("bLeft", &RandomBG::bLeft)
        .field("bRight", &RandomBG::bRight)
        .field("rooms", &RandomBG::rooms)
        .field("fadeLayer", &RandomBG::fadeLayer)
        .field("photoBackdrop", &RandomBG::photoBackdrop)
        .field("fadeSeconds", &RandomBG::fadeSeconds)
        .operation("randomBG", &RandomBG::randomBG);
}

namespace
{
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

void showLayer(engine::SpriteRenderer& layer, bool shown)
{
    layer.color.a = 0;
    layer.setEnabled(shown);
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

    if (fadeLayer)
        showLayer(*fadeLayer, false);
    if (rooms.empty())
    {
        engine::log::error("RandomBG: '" + gameObject().path() + "' lists no rooms");
        return;
    }
    enterRoom(world().random().range(0, static_cast<int>(rooms.size())), false);
}

void RandomBG::update()
{
    if (fadeTime_ < 0)
        return;
    fadeTime_ += world().deltaTime();
    if (fadeTime_ >= fadeSeconds)
        finishFade();
    else if (fadeLayer)
        fadeLayer->color.a = fadeTime_ / fadeSeconds;
}

void RandomBG::randomBG()
{
    if (rooms.empty())
        return;
    finishFade();
    enterRoom((room_ + 1) % static_cast<int>(rooms.size()), fadeLayer && fadeSeconds > 0);
}

void RandomBG::enterRoom(int index, bool fade)
{
    room_ = index;
    const Room& entered = rooms[static_cast<size_t>(index)];
    if (fade)
    {
        fadeLayer->sprite = entered.background;
        showLayer(*fadeLayer, true);
        fadeTime_ = 0;
    }
    else
    {
        if (auto* renderer = gameObject().getComponent<engine::SpriteRenderer>())
            renderer->sprite = entered.background;
        else
            engine::log::error("RandomBG: '" + gameObject().path() + "' has no SpriteRenderer");
        showLife();
        letGoOfFarRooms();
    }
    prepareNextRoom();

    if (photoBackdrop && entered.photoBackdrop)
        photoBackdrop->picture = entered.photoBackdrop;
    if (engine::Camera* camera = engine::Camera::main(world()); camera && entered.surround.a > 0)
        camera->background = entered.surround;
    if (AudioController* audio = AudioController::find(world()))
    {
        audio->stopMusicClip();
        audio->playMusicClip(entered.music, 1);
    }
}

void RandomBG::finishFade()
{
    if (fadeTime_ < 0)
        return;
    fadeTime_ = -1;
    if (auto* renderer = gameObject().getComponent<engine::SpriteRenderer>())
        renderer->sprite = rooms[static_cast<size_t>(room_)].background;
    if (fadeLayer)
        showLayer(*fadeLayer, false);
    showLife();
    letGoOfFarRooms();
}

size_t RandomBG::nextRoom() const
{
    return (static_cast<size_t>(room_) + 1) % rooms.size();
}

void RandomBG::prepareNextRoom()
{
    const Room& next = rooms[nextRoom()];
    if (auto* renderer = world().system<engine::Renderer>())
        renderer->prepare(world(), {next.background, next.photoBackdrop});
}

void RandomBG::letGoOfFarRooms()
{
    auto* renderer = world().system<engine::Renderer>();
    if (!renderer)
        return;
    const Room& shown = rooms[static_cast<size_t>(room_)];
    const Room& next = rooms[nextRoom()];
    for (const Room& room : rooms)
        for (const engine::SpriteRef& sprite : {room.background, room.photoBackdrop})
            if (sprite && sprite != shown.background && sprite != shown.photoBackdrop &&
                sprite != next.background && sprite != next.photoBackdrop)
                renderer->letGo(*sprite);
}

void RandomBG::showLife()
{
    for (size_t i = 0; i < rooms.size(); ++i)
        if (rooms[i].life)
            rooms[i].life->setActive(static_cast<int>(i) == room_);
}
