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
    /// The album control, hidden with them; optional.
    engine::Ref<engine::GameObject> albumButton;
    /// The boxes' interfaces (with a CanvasGroup), made transparent and let touches through from a capture
    /// until the page closes.
    engine::Ref<engine::GameObject> boxAnimRight;
    engine::Ref<engine::GameObject> boxAnimLeft;
    /// The parent's settings switches (with a CanvasGroup), made transparent with the boxes; optional.
    engine::Ref<engine::GameObject> settingsToggles;
    /// The undress and surprise controls (with a CanvasGroup), made transparent with the boxes; optional.
    engine::Ref<engine::GameObject> outfitButtons;
    /// The flash; its Animator bool "isTrigger" is cleared when the page opens.
    engine::Ref<engine::GameObject> clickImage;
    /// Shows the captured photo on the page.
    engine::Ref<engine::UiImage> screenshot;
    /// The page's sign that the gallery did not keep the photo (a crossed camera), shown only then.
    engine::Ref<engine::GameObject> notKeptSign;

    void start() override;
    void onEnable() override;
    void onDisable() override;

    /// Bound to the camera control: the photo request.
    void OnSaveScreenshotPress();
    /// The photo request (camera centring, interface hidden, save request sent); does nothing at all
    /// while either box of the chosen character moves an item.
    void waitCameraPos();
    /// Screenshot-taken handler: shows the image on the page (as kept, until the gallery answers) and
    /// opens it a second later.
    void ScreenshotTaken(std::shared_ptr<const engine::Image> image);
    /// Screenshot-saved handler (the gallery answers from its own thread, some frames after the photo
    /// was taken): for "DENIED" or "TIMEOUT" writes an error line, and for the last photo taken greys the
    /// picture on the page and shows the not-kept sign, with the soft "oh-oh" if the page is open.
    void ScreenshotSaved(const std::string& path);
    /// The gallery kept the last photo (true before the first).
    bool photoKept() const { return photoKept_; }
    /// Opens the page (shutter sound, wait 1 s, hide the character, show the page), with the child's
    /// delight for a kept photo and the soft "oh-oh" for one the gallery refused.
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
    /// Has the renderer make the page's pictures at the sizes the page will draw them at (asked again
    /// once the photo is in, for the photo's own).
    void preparePage();
    /// Shows the photo on the page as kept (plain) or not (greyed under the sign).
    void showKept(bool kept);
    engine::Ref<engine::GameObject> player_;
    engine::Ref<engine::Animator> animationCam_;
    int animationCamFlag_ = 0;
    bool photoKept_ = true;
    /// Photos taken whose save has not been answered yet.
    int unanswered_ = 0;
    /// The page shows the photo (from its opening to its closing).
    bool pageOpen_ = false;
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
