// The scene flow. openScene guards with isLoading, plays the leaving effects of the chooser, records
// the scene being left (also in the persistent AudioController) and starts loadAsync. The routine
// waits for the figures' exit when leaving the chooser, shows the loading overlay, destroys the
// surviving character object before a real load, and either rearranges "Main" into the photo room or
// loads the target two seconds later.
#include "Scripts/OpenScene.h"

#include "Scripts/AudioController.h"
#include "Scripts/BoxAnimLeft.h"
#include "Scripts/BoxAnimRight.h"
#include "Scripts/EyesLook.h"
#include "Scripts/GamePreferences.h"
#include "Scripts/IdleLife.h"
#include "Scripts/Lookup.h"
#include "Scripts/ObjectAnimations.h"
#include "Scripts/Refusal.h"
#include "Scripts/SwipeAndPinch.h"
#include "Scripts/TalkScript.h"
#include "Scripts/WebCamPhotoCamera.h"
#include "engine/animation/Animation.h"
#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Preload.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/services/Permissions.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"

void OpenScene::describe(engine::TypeBuilder<OpenScene>& type)
{
    type.field("playButton", &OpenScene::playButton)
        .field("main", &OpenScene::main)
        .field("roomPhoto", &OpenScene::roomPhoto)
        .field("mainControllers", &OpenScene::mainControllers)
        .field("isLoading", &OpenScene::isLoading)
        .field("lastLevel", &OpenScene::lastLevel)
        .field("setTypeFlag", &OpenScene::setTypeFlag)
        .property("animTime", [](const OpenScene& c) { return engine::Value(c.animTime_); })
        .field("scrollLeft", &OpenScene::scrollLeft)
        .field("scrollRight", &OpenScene::scrollRight)
        .operation("openScene", &OpenScene::openScene)
        .operation("setType", &OpenScene::setType)
        .operation("getCharacters", &OpenScene::getCharacters)
        .operation("playBackButtonSound", &OpenScene::playBackButtonSound)
        .operation("playOpenButtonSound", &OpenScene::playOpenButtonSound)
        .operation("checkPhotoBGClickOp", &OpenScene::checkPhotoBGClickOp)
        .operation("scrollLeftControls", &OpenScene::scrollLeftControls)
        .operation("scrollRightControls", &OpenScene::scrollRightControls);
}

namespace
{
constexpr const char* kCameraPermission = "android.permission.CAMERA";

constexpr Lookup kFind{"OpenScene"};

template <class T> void switchComponent(engine::GameObject* object, const char* typeName, bool enabled)
{
    if (T* component = kFind.component<T>(object, typeName))
        component->setEnabled(enabled);
}

const char* characterName(engine::World& world)
{
    return prefs::get(world, prefs::kPlayer, 0) != 0 ? "ravlo_mom" : "ravlo";
}

// Null for a null player, already reported by its lookup, or for an unknown clip, reported here.
// setClipTime and clipLength accept that null.
engine::AnimationState* clipState(engine::Animation* player, const char* clip)
{
    if (!player)
        return nullptr;
    engine::AnimationState* state = player->state(clip);
    if (!state)
        kFind.error("'" + player->gameObject().path() + "' has no clip '" + clip + "'");
    return state;
}

void setClipTime(engine::AnimationState* state, float time)
{
    if (state)
        state->setTime(time);
}

float clipLength(const engine::AnimationState* state)
{
    return state ? state->length() : 0;
}

// Switches the renderer and the first child but leaves the overlay object itself active, since
// loadAsync finds it through a name lookup that sees active objects.
void showOverlay(engine::GameObject* overlay, bool shown)
{
    if (!overlay)
        return;
    if (auto* renderer = kFind.component<engine::SpriteRenderer>(overlay, "SpriteRenderer"))
        renderer->setEnabled(shown);
    if (engine::GameObject* spinner = kFind.child(overlay, 0))
        spinner->setActive(shown);
}

void setActive(const engine::Ref<engine::GameObject>& object, bool active, const char* field)
{
    if (object)
        object->setActive(active);
    else
        kFind.error(std::string("field '") + field + "' is not set");
}

/// Destroys the character object that survives scene loads: the active "ravlo", else the active
/// "ravlo_mom". When neither is active (the photo page hides her while it shows), the persistent one of
/// either name goes instead, so she is never carried into the next scene beside its own character.
void destroySurvivingCharacter(engine::World& world)
{
    for (const char* name : {"ravlo", "ravlo_mom"})
        if (engine::GameObject* character = world.find(name))
        {
            world.destroy(character);
            return;
        }
    // Reached when neither name is active. findAll also lists inactive objects, and the persistent
    // test passes over a hidden character that belongs to the scene itself and would not be
    // carried over.
    for (const char* name : {"ravlo", "ravlo_mom"})
        for (engine::GameObject* character : world.findAll(name))
            if (character->persistent())
            {
                world.destroy(character);
                return;
            }
}

void startCamera(engine::World& world)
{
    if (auto* camera = kFind.component<WebCamPhotoCamera>(world, "CamPhoto", "WebCamPhotoCamera"))
        camera->InitCam();
}

/// The vertical scroll position (what the view's vertical scroll bar shows) of the view tagged `tag`;
/// `current` when there is no such view.
float scrollPosition(engine::World& world, const char* tag, float current)
{
    engine::GameObject* view = world.findWithTag(tag);
    if (!view)
    {
        kFind.error(std::string("no object tagged '") + tag + "'");
        return current;
    }
    auto* scroll = kFind.component<engine::ScrollRect>(view, "ScrollRect");
    return scroll ? scroll->verticalNormalizedPosition() : current;
}
/// The room's control that asks to leave for `level` (hud.json): the photo-room button, else the back
/// button.
engine::GameObject* leavingControl(engine::World& world, const std::string& level)
{
    return world.find(level == "RoomPhoto" ? "PhotoRoomButton" : "BackButton");
}

} // namespace

void OpenScene::start()
{
    isLoading = false;
    setTypeFlag = true;
    scrollLeft = 0;
    scrollRight = 0;
}

void OpenScene::openScene(const std::string& name)
{
    if (isLoading)
        return;
    // Held until loadAsync clears it, so two quick taps start one load.
    isLoading = true;
    // This must come before loadAsync starts, because it sets animTime_, the time the routine
    // waits for the figures to leave.
    if (world().sceneName() == "CharacterChooser")
        playChooserExit();

    lastLevel = world().sceneName();
    if (AudioController* audio = AudioController::find(world()))
        audio->lastLevel = lastLevel;
    else
        kFind.error("no object 'AudioController'; the scene left is not passed on");
    startRoutine(loadAsync(name));
}

// Runs the clips ch1 and ch2 backwards: speed -1, clip time moved to the end, then play. A missing
// figure or clip is logged and skipped while the other still runs.
void OpenScene::playChooserExit()
{
    AudioController::playSound(world(), Sound::Pop);
    auto* childPlayer = kFind.component<engine::Animation>(world(), "Ch1", "Animation");
    auto* motherPlayer = kFind.component<engine::Animation>(world(), "Ch2", "Animation");
    engine::AnimationState* childClip = clipState(childPlayer, "ch1");
    engine::AnimationState* motherClip = clipState(motherPlayer, "ch2");
    if (childClip)
        childClip->setSpeed(-1);
    if (motherClip)
        motherClip->setSpeed(-1);

    bool mother = prefs::get(world(), prefs::kPlayer, 0) != 0;
    Sound voice = mother ? Sound::MotherVoice : Sound::ChildVoice;
    if (AudioController* audio = AudioController::find(world()))
    {
        float voiceLength = audio->soundWait(voice);
        AudioController::playSound(world(), voice);
        // A voice longer than one second sets the pace: at speed -1, a voice of 2.4 seconds starts
        // the clip at 2.4 and brings it to 0 after 2.4 seconds, as the voice ends. With a shorter
        // voice each clip starts at its own length.
        bool longVoice = voiceLength > 1;
        setClipTime(childClip, longVoice ? voiceLength : clipLength(childClip));
        setClipTime(motherClip, longVoice ? voiceLength : clipLength(motherClip));

        // Child 1 of the chosen figure carries the Animator, whose parameter is mom for the mother
        // and ravlo for the child. The nested lookups pass null along, so a missing figure gives
        // one error line.
        engine::GameObject* glow = kFind.child(kFind.object(world(), mother ? "Ch2" : "Ch1"), 1);
        if (auto* animator = kFind.component<engine::Animator>(glow, "Animator"))
            animator->setBool(mother ? "mom" : "ravlo", true);

        // The wait follows the chosen figure alone: with a short voice it is that figure's clip
        // length, even if the other clip is longer, and 0 when its clip is missing.
        animTime_ = longVoice ? voiceLength : clipLength(mother ? motherClip : childClip);
    }
    if (childPlayer)
        childPlayer->play("ch1");
    if (motherPlayer)
        motherPlayer->play("ch2");
}

// The level is taken by value because the routine outlives the call that started it: the caller's
// string may be gone when it resumes after a wait.
engine::Routine OpenScene::loadAsync(std::string level)
{
    engine::preloadScene(world(), level);
    // A copy taken before the first wait, so that the later tests still speak of the scene being
    // left.
    const std::string current = world().sceneName();
    if (current == "CharacterChooser")
        co_await engine::WaitSeconds{animTime_};
    else if (current == "Main")
    {
        // An absent camera or Animator is accepted here without an error line. The Animator is
        // switched off before the position is set, as it could otherwise write its own position
        // over (0, 0, -10).
        if (engine::GameObject* camera = world().find("Main Camera"))
            if (auto* animator = camera->getComponent<engine::Animator>())
            {
                animator->setEnabled(false);
                camera->transform().setPosition({0, 0, -10});
            }
    }

    engine::Ref<engine::GameObject> load = kFind.object(world(), "Load_Anim");
    showOverlay(load.get(), true);

    // A move to the photo room keeps her, since arrangePhotoRoom places the same character there.
    if (level == "CharacterChooser" || level == "Main")
        destroySurvivingCharacter(world());

    // This branch rearranges objects and returns without loadScene, so the world keeps its scene
    // name. Leaving the photo room for the wardrobe is therefore a change from Main to Main.
    if (level == "RoomPhoto")
    {
        arrangePhotoRoom();
        auto* permissions = world().service<engine::Permissions>();
        if (permissions && permissions->granted(kCameraPermission))
        {
            startCamera(world());
            co_await engine::WaitSeconds{2};
        }
        else
        {
            if (permissions)
                permissions->request(kCameraPermission);
            else
                kFind.error("no permission service");
            // After the request the answer is looked up once, 1.5 seconds later. With the 2
            // seconds that follow, the overlay stays for 3.5 seconds in this case, against 2 when
            // the permission was already there.
            co_await engine::WaitSeconds{1.5};
            if (permissions && permissions->granted(kCameraPermission))
                startCamera(world());
            else
                engine::log::info("OpenScene: the camera permission was not granted; the photo room shows no "
                                  "camera picture");
            co_await engine::WaitSeconds{2};
        }
        // No scene load replaces this component here, so the lock and the overlay have to be
        // undone by hand.
        isLoading = false;
        showOverlay(load.get(), false);
        co_return;
    }

    // Coming back from the photo room: the camera picture is stopped before the scene is loaded
    // anew. The test of webCamTexture covers a camera that has no picture to stop.
    if (level == "Main" && current == "Main")
        if (auto* camera = kFind.component<WebCamPhotoCamera>(world(), "CamPhoto", "WebCamPhotoCamera");
            camera && camera->webCamTexture)
            camera->webCamTexture->stop();
    co_await engine::WaitSeconds{2};
    world().loadScene(level);
    isLoading = false;
}

void OpenScene::arrangePhotoRoom()
{
    engine::GameObject* character = kFind.object(world(), characterName(world()));
    // Whatever drives the character's transform, such as the Animator, must be off before scale
    // and position are set below. With a null character these calls do nothing, as the lookup has
    // logged it.
    switchComponent<BoxAnimRight>(character, "BoxAnimRight", false);
    switchComponent<BoxAnimLeft>(character, "BoxAnimLeft", false);
    switchComponent<SwipeAndPinch>(character, "SwipeAndPinch", true);
    switchComponent<engine::Animator>(character, "Animator", false);
    switchComponent<IdleLife>(character, "IdleLife", false);
    switchComponent<EyesLook>(kFind.object(world(), "eyes"), "EyesLook", false);
    if (character)
    {
        character->transform().setLocalScale({0.5f, 0.5f, 0.5f});
        character->transform().setPosition({0, 0, -1});
    }
    if (auto* hint = kFind.component<TalkScript>(world(), "MainBG", "TalkScript"))
        hint->timer = 0;
    // The page objects are swapped after the name lookups above, because those see active objects
    // and would miss anything that hiding main takes with it.
    setActive(roomPhoto, true, "roomPhoto");
    setActive(main, false, "main");
    setActive(mainControllers, false, "mainControllers");
}

void OpenScene::setType(int type)
{
    // The first choice counts: later calls are ignored until start sets the flag again, so a
    // second tap on the other figure does not change the stored player.
    if (!setTypeFlag)
        return;
    setTypeFlag = false;
    prefs::set(world(), prefs::kPlayer, type);
}

void OpenScene::getCharacters()
{
    if (playButton)
        playButton->setEnabled(false);
    else
        kFind.error("field 'playButton' is not set");

    if (engine::GameObject* play = kFind.object(world(), "Play"))
    {
        if (auto* animator = kFind.component<engine::Animator>(play, "Animator"))
        {
            animator->setBool("start", false);
            animator->setBool("idle", true);
            // Off before the scale is set, or the Animator could write its own scale over it.
            animator->setEnabled(false);
        }
        play->transform().setLocalScale({0.5f, 0.5f, 1});
        SetPivot(kFind.component<engine::RectTransform>(play, "RectTransform"), {0, 1});
    }
    // Requests the effect that spins this object away; ObjectAnimations takes it up in its update,
    // provided none of its earlier modes is set.
    if (auto* effects = kFind.component<ObjectAnimations>(&gameObject(), "ObjectAnimations"))
        effects->turn_smaller_changeAlpha = true;
    if (auto* child = kFind.component<engine::Animation>(world(), "Ch1", "Animation"))
        child->play();
    if (auto* mother = kFind.component<engine::Animation>(world(), "Ch2", "Animation"))
        mother->play();
    AudioController::playSound(world(), Sound::FiguresIn);
}

void OpenScene::playBackButtonSound()
{
    AudioController::playSound(world(), Sound::Back);
}

void OpenScene::playOpenButtonSound()
{
    AudioController::playSound(world(), Sound::Pop);
}

void OpenScene::checkPhotoBGClickOp(const std::string& name)
{
    if (isLoading)
        return;
    const char* characterObject = characterName(world());
    // find sees active objects and findAll inactive ones too, so a hit from the second alone means
    // she is hidden. Asking first keeps the lookup below from logging an error for this ordinary
    // state.
    if (!world().find(characterObject) && !world().findAll(characterObject).empty())
        return; // the photo page hides her, and the back control with her
    engine::GameObject* character = kFind.object(world(), characterObject);
    auto* right = kFind.component<BoxAnimRight>(character, "BoxAnimRight");
    auto* left = kFind.component<BoxAnimLeft>(character, "BoxAnimLeft");
    if (!right || !left)
        return;
    if (!refuseWhileBusy(world(), leavingControl(world(), name)))
        openScene(name);
}

void OpenScene::SetPivot(engine::RectTransform* rect, engine::Vec2 pivot)
{
    if (!rect)
        return;
    rect->setPivot(pivot);
    // Read after the pivot is set, so the shift is added to the position as it then stands: (10,
    // 2) becomes (5.515, 6.485).
    engine::Vec3 position = rect->transform().position();
    rect->transform().setPosition({position.x - 4.485f, position.y + 4.485f, 0});
}

void OpenScene::scrollLeftControls()
{
    // The old value goes in as the fallback, so a missing view leaves the field as it was.
    scrollLeft = scrollPosition(world(), "scrollL", scrollLeft);
}

void OpenScene::scrollRightControls()
{
    scrollRight = scrollPosition(world(), "scrollR", scrollRight);
}
