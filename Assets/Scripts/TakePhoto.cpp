// A photo in four moments: the request (everything hidden and the camera centred within one frame, so
// the end-of-frame capture shows neither controls nor box interfaces; the page's pictures, its
// not-kept sign and the flash are asked for at the sizes they will show at, so the worker makes them
// before the flash fades in and during the second before the page opens), the taken notification (the
// picture goes onto the page), the page opening a second later, and the closing (everything back, the
// character speaks). Two instances exist, one per screen; only the one on an active object is
// subscribed, so only the visible control takes part in a capture or in closing the page.
//
// The capture band: in the photo room the room's canvas "CanvasRoom" has a bottom bar "Tab" and a
// frame "Cam" above it; the photo is the full-width band that "Cam" covers, leaving out the room's
// controls. Heights are compared in the canvas's own units.
#include "Scripts/TakePhoto.h"

#include "Scripts/AudioController.h"
#include "Scripts/GamePreferences.h"
#include "Scripts/Lookup.h"
#include "Scripts/Refusal.h"
#include "Scripts/Voice.h"
#include "engine/animation/Animator.h"
#include "engine/core/World.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/SurfaceRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiImage.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace
{
constexpr Lookup kFind{"TakePhoto"};
constexpr const char* kRoomControl = "PhotoButton";
constexpr engine::Vec3 kCentredCamera{0, 0, -10};

std::string refName(const engine::Ref<engine::GameObject>& object)
{
    return object ? object->path() : std::string("(not set)");
}

engine::Animator* animatorOf(const engine::Ref<engine::GameObject>& object, const char* field)
{
    return kFind.fieldComponent<engine::Animator>(object, field, "Animator");
}

void showImage(const engine::Ref<engine::GameObject>& object, const char* field, bool shown)
{
    if (auto* image = kFind.fieldComponent<engine::UiImage>(object, field, "Image"))
        image->setEnabled(shown);
}

/// Shows or hides an interface group for a photo: a hidden group is transparent and lets touches through,
/// so its invisible controls neither react nor swallow a press.
void showGroup(const engine::Ref<engine::GameObject>& object, const char* field, bool shown)
{
    if (auto* group = kFind.fieldComponent<engine::CanvasGroup>(object, field, "CanvasGroup"))
    {
        group->alpha = shown ? 1.0f : 0.0f;
        group->interactable = shown;
        group->blocksRaycasts = shown;
    }
}

/// Shows or hides a field's object; one destroyed meanwhile (a scene change took it) is passed over.
void setActive(const engine::Ref<engine::GameObject>& object, const char* field, bool active)
{
    if (object)
        object->setActive(active);
    else if (!object.destroyed())
        kFind.error(std::string("'") + field + "' not set");
}

/// Switches click handling of the box button on child 2 of a panel.
void setBoxButton(engine::World& world, const char* panel, bool enabled)
{
    engine::GameObject* child = kFind.child(kFind.object(world, panel), 2);
    if (auto* button = kFind.component<engine::Button>(child, "Button"))
        button->setEnabled(enabled);
}

void placeCamera(engine::World& world, engine::Vec3 position)
{
    if (engine::GameObject* camera = kFind.object(world, "Main Camera"))
        camera->transform().setPosition(position);
}

/// Height of an object's drawn bounds in world units, when it draws anything.
std::optional<float> drawnHeight(const engine::GameObject& object)
{
    if (auto* image = object.getComponent<engine::UiImage>(); image && image->rectTransform())
    {
        auto corners = image->rectTransform()->worldCorners();
        return std::abs(corners[2].y - corners[0].y);
    }
    if (auto* sprite = object.getComponent<engine::SpriteRenderer>())
        return sprite->bounds().size().y;
    if (auto* surface = object.getComponent<engine::SurfaceRenderer>())
        return surface->bounds().size().y;
    return std::nullopt;
}

std::optional<float> rectHeight(const engine::GameObject& object)
{
    auto* rect = object.getComponent<engine::RectTransform>();
    if (!rect)
        return std::nullopt;
    auto corners = rect->worldCorners();
    return std::abs(corners[2].y - corners[0].y);
}

/// How the picture of a photo the gallery did not keep shows under the sign.
constexpr engine::Color kNotKeptTint{0.5f, 0.5f, 0.5f, 1};
} // namespace

engine::Rect TakePhoto::captureBand(engine::World& world)
{
    engine::GameObject* cam = world.find("Cam");
    engine::GameObject* tab = world.find("Tab");
    engine::GameObject* canvasObject = world.find("CanvasRoom");
    if (!cam || !tab || !canvasObject)
        return {};
    auto* canvas = canvasObject->getComponent<engine::Canvas>();
    std::optional<float> canvasHeight = rectHeight(*canvasObject);
    std::optional<float> tabHeight = rectHeight(*tab);
    std::optional<float> camHeight = drawnHeight(*cam);
    if (!canvas || !canvasHeight || !tabHeight || !camHeight || !(*canvasHeight > 0))
        return {};
    auto screenHeight = static_cast<float>(world.screen().height);
    float bottom = *tabHeight / *canvasHeight * screenHeight;
    float height = *camHeight / *canvasHeight * screenHeight;
    float width = static_cast<float>(world.screen().width);
    float top = std::min(bottom + height, screenHeight);
    bottom = std::clamp(bottom, 0.0f, screenHeight);
    return {0, bottom, width, std::max(0.0f, top - bottom)};
}

void TakePhoto::describe(engine::TypeBuilder<TakePhoto>& type)
{
    type.property("player", [](const TakePhoto& photo) { return engine::Value(refName(photo.player_)); })
        .field("player_ravlo", &TakePhoto::player_ravlo)
        .field("player_mom", &TakePhoto::player_mom)
        .field("photoBG", &TakePhoto::photoBG)
        .field("takePhotoButton", &TakePhoto::takePhotoButton)
        .field("takePhotoBGButton", &TakePhoto::takePhotoBGButton)
        .field("backButton", &TakePhoto::backButton)
        .field("albumButton", &TakePhoto::albumButton)
        .field("boxAnimRight", &TakePhoto::boxAnimRight)
        .field("boxAnimLeft", &TakePhoto::boxAnimLeft)
        .field("settingsToggles", &TakePhoto::settingsToggles)
        .field("outfitButtons", &TakePhoto::outfitButtons)
        .field("clickImage", &TakePhoto::clickImage)
        .field("screenshot", &TakePhoto::screenshot)
        .field("notKeptSign", &TakePhoto::notKeptSign)
        .property("photoKept", [](const TakePhoto& photo) { return engine::Value(photo.photoKept_); })
        .property("animationCamFlag",
                  [](const TakePhoto& photo) { return engine::Value(photo.animationCamFlag_); })
        .operation("OnSaveScreenshotPress", &TakePhoto::OnSaveScreenshotPress)
        .operation("waitCameraPos", &TakePhoto::waitCameraPos)
        .operation("closePhotoPage", &TakePhoto::closePhotoPage)
        .operation("playPhotoSound", &TakePhoto::playPhotoSound);
}

bool TakePhoto::onWardrobeScreen() const
{
    return gameObject().name() != kRoomControl;
}

void TakePhoto::start()
{
    player_ = prefs::get(world(), prefs::kPlayer, 0) != 0 ? player_mom : player_ravlo;
    animationCam_ = kFind.component<engine::Animator>(world(), "Main Camera", "Animator");
    animationCamFlag_ = 0;
}

void TakePhoto::onEnable()
{
    engine::Screenshot* screenshots = engine::Screenshot::of(world());
    if (!screenshots)
    {
        kFind.error("no screenshot system");
        return;
    }
    screenshots->setAreaRule(&TakePhoto::captureBand);
    subscriptions_.taken = screenshots->onScreenshotTaken([this](std::shared_ptr<const engine::Image> image)
                                                          { ScreenshotTaken(image); });
    subscriptions_.saved =
        screenshots->onScreenshotSaved([this](const std::string& path) { ScreenshotSaved(path); });
}

void TakePhoto::onDisable()
{
    subscriptions_.taken.reset();
    subscriptions_.saved.reset();
    unanswered_ = 0;
}

void TakePhoto::OnSaveScreenshotPress()
{
    waitCameraPos();
}

void TakePhoto::waitCameraPos()
{
    if (refuseWhileBusy(world(), &gameObject()))
        return;
    bool wardrobe = onWardrobeScreen();
    if (wardrobe && animationCam_)
    {
        int flag = animationCam_->getBool("cameraMoveLOpen")   ? 1
                   : animationCam_->getBool("cameraMoveROpen") ? 2
                                                               : 0;
        if (flag != 0)
        {
            animationCam_->applyRootMotion = true;
            placeCamera(world(), kCentredCamera);
            animationCamFlag_ = flag;
        }
    }
    if (wardrobe)
    {
        setBoxButton(world(), "Panel", false);
        setBoxButton(world(), "PanelOther", false);
    }
    if (engine::GameObject* click = kFind.object(world(), "Click"))
        if (auto* animator = click->getComponent<engine::Animator>())
            animator->setBool("isTrigger", true);

    if (engine::Screenshot* screenshots = engine::Screenshot::of(world()))
        screenshots->requestSave({"Velkinor", "Ravlo", "jpeg", 0, 0, 0, 0});
    else
        kFind.error("no screenshot system");

    showImage(takePhotoButton, "takePhotoButton", false);
    if (wardrobe)
    {
        showImage(takePhotoBGButton, "takePhotoBGButton", false);
        showImage(backButton, "backButton", false);
        if (albumButton)
            showImage(albumButton, "albumButton", false);
        showGroup(boxAnimRight, "boxAnimRight", false);
        showGroup(boxAnimLeft, "boxAnimLeft", false);
        if (settingsToggles)
            showGroup(settingsToggles, "settingsToggles", false);
        if (outfitButtons)
            showGroup(outfitButtons, "outfitButtons", false);
    }
    preparePage();
}

void TakePhoto::preparePage()
{
    auto* renderer = world().system<engine::Renderer>();
    if (!renderer)
        return;
    for (const engine::Ref<engine::GameObject>& shown : {photoBG, notKeptSign, clickImage})
        if (shown)
            renderer->prepareDrawn(world(), *shown);
}

void TakePhoto::ScreenshotTaken(std::shared_ptr<const engine::Image> image)
{
    if (!screenshot)
        kFind.error("'screenshot' not set");
    else if (image && !image->empty())
    {
        auto whole = engine::Rect{0, 0, static_cast<float>(image->width), static_cast<float>(image->height)};
        screenshot->sprite = engine::spriteFromImage("photo", image, whole, {0, 0});
        preparePage();
    }
    ++unanswered_;
    showKept(true);
    startRoutine(takeBG());
}

void TakePhoto::ScreenshotSaved(const std::string& path)
{
    unanswered_ = std::max(0, unanswered_ - 1);
    if (path != "DENIED" && path != "TIMEOUT")
        return;
    kFind.error("the photo was not saved to the gallery: " + path);
    if (unanswered_ > 0)
        return; // an earlier photo's answer: the page shows a later one
    showKept(false);
    if (pageOpen_)
        AudioController::playSound(world(), Sound::PhotoNotKept);
}

void TakePhoto::showKept(bool kept)
{
    photoKept_ = kept;
    if (screenshot)
        screenshot->color = kept ? engine::Color{1, 1, 1, 1} : kNotKeptTint;
    if (notKeptSign)
        notKeptSign->setActive(!kept);
}

engine::Routine TakePhoto::takeBG()
{
    playPhotoSound();
    co_await engine::WaitSeconds{1};
    if (player_.destroyed())
        co_return; // a scene change took her away: the page belongs to a scene being left
    setActive(player_, "player", false);
    setActive(photoBG, "photoBG", true);
    pageOpen_ = true;
    if (engine::Animator* flash = animatorOf(clickImage, "clickImage"))
        flash->setBool("isTrigger", false);
    if (!photoKept_)
        AudioController::playSound(world(), Sound::PhotoNotKept);
    else if (prefs::get(world(), prefs::kPlayer, 0) == 0)
        AudioController::playSound(world(), Sound::ChildPhoto);
}

void TakePhoto::closePhotoPage()
{
    if (!isActiveAndEnabled())
        return;
    if (animationCamFlag_ != 0)
    {
        placeCamera(world(), {animationCamFlag_ == 2 ? 2.0f : -2.0f, 0, -10});
        if (animationCam_)
            animationCam_->applyRootMotion = false;
        animationCamFlag_ = 0;
    }
    setActive(photoBG, "photoBG", false);
    pageOpen_ = false;
    setActive(player_, "player", true);
    showImage(takePhotoButton, "takePhotoButton", true);
    if (!onWardrobeScreen())
        return;
    startRoutine(playMouth());
    showImage(takePhotoBGButton, "takePhotoBGButton", true);
    showImage(backButton, "backButton", true);
    if (albumButton)
        showImage(albumButton, "albumButton", true);
    showGroup(boxAnimRight, "boxAnimRight", true);
    showGroup(boxAnimLeft, "boxAnimLeft", true);
    if (settingsToggles)
        showGroup(settingsToggles, "settingsToggles", true);
    if (outfitButtons)
        showGroup(outfitButtons, "outfitButtons", true);
    setBoxButton(world(), "Panel", true);
    setBoxButton(world(), "PanelOther", true);
}

void TakePhoto::playPhotoSound()
{
    AudioController::playSound(world(), Sound::Shutter);
}

engine::Routine TakePhoto::playMouth()
{
    bool mother = prefs::get(world(), prefs::kPlayer, 0) != 0;
    return speak(world(), player_, mother ? "mouthMom" : "mouth",
                 mother ? Sound::MotherVoice : Sound::ChildVoice);
}
