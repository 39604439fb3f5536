// The camera control: hides the interface, centres the camera when a box had moved it aside, asks for
// a screenshot saved to the gallery, shows the captured picture on the photo page and, on closing,
// restores everything while the character speaks. On the object "PhotoButton" (the photo room) it
// leaves the wardrobe screen's parts alone.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Image.h"
#include "engine/core/Math.h"
#include "engine/core/Registry.h"
#include "engine/core/Routine.h"
#include "engine/services/Push.h"

#include <memory>
#include <string>

namespace engine
{
class Animator;
class UiImage;
} // namespace engine

/// The photo component (on the take-photo button and on "PhotoButton").
class TakePhoto : public engine::Component
{
  public:
    /// The child's and the mother's character objects.
    engine::Ref<engine::GameObject> player_ravlo;
    engine::Ref<engine::GameObject> player_mom;
    /// The photo page, inactive until a photo has been taken.
    engine::Ref<engine::GameObject> photoBG;
    /// The camera control, hidden during a capture.
    engine::Ref<engine::GameObject> takePhotoButton;
    /// A second control and the back control, hidden during a capture on the wardrobe screen.
    engine::Ref<engine::GameObject> takePhotoBGButton;
    engine::Ref<engine::GameObject> backButton;
    /// The boxes' interfaces (with a CanvasGroup), made transparent during a capture.
    engine::Ref<engine::GameObject> boxAnimRight;
    engine::Ref<engine::GameObject> boxAnimLeft;
    /// The parent's settings switches (with a CanvasGroup), made transparent with the boxes; optional.
    engine::Ref<engine::GameObject> settingsToggles;
    /// The flash; its Animator bool "isTrigger" is cleared when the page opens.
    engine::Ref<engine::GameObject> clickImage;
    /// Shows the captured photo on the page.
    engine::Ref<engine::UiImage> screenshot;

    void start() override;
    void onEnable() override;
    void onDisable() override;

    /// Bound to the camera control: the photo request.
    void OnSaveScreenshotPress();
    /// The photo request (camera centring, interface hidden, save request sent); does nothing at all
    /// while either box of the chosen character moves an item.
    void waitCameraPos();
    /// Screenshot-taken handler: shows the image on the page and opens it a second later.
    void ScreenshotTaken(std::shared_ptr<const engine::Image> image);
    /// Screenshot-saved handler: writes an error line for "DENIED" or "TIMEOUT" (nothing for the child).
    void ScreenshotSaved(const std::string& path);
    /// Opens the page (shutter sound, wait 1 s, hide the character, show the page).
    engine::Routine takeBG();
    /// Bound to the page's close control (bound to both instances): camera, page, character and controls
    /// back, and on the wardrobe screen the spoken line. An instance on an inactive object does nothing.
    void closePhotoPage();
    /// Sound clip 5 through the audio controller.
    void playPhotoSound();
    /// The character's spoken line after closing.
    engine::Routine playMouth();

    /// The capture area of a photo with an empty screen area: the band that "Cam" covers above "Tab"
    /// on the canvas "CanvasRoom" (screen pixels, origin bottom-left, clamped to the screen); an empty
    /// rectangle (the whole screen) unless all three exist and the canvas is taller than 0.
    static engine::Rect captureBand(engine::World& world);

    static void describe(engine::TypeBuilder<TakePhoto>& type);

  private:
    bool onWardrobeScreen() const;
    engine::Ref<engine::GameObject> player_;
    engine::Ref<engine::Animator> animationCam_;
    int animationCamFlag_ = 0;
    /// The two screenshot subscriptions; a clone starts unsubscribed (it subscribes when enabled).
    struct Subscriptions
    {
        engine::PushSubscription taken;
        engine::PushSubscription saved;
        Subscriptions() = default;
        Subscriptions(const Subscriptions&) {}
        Subscriptions& operator=(const Subscriptions&) { return *this; }
    };
    Subscriptions subscriptions_;
};
