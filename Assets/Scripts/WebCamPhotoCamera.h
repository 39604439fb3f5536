// The device camera's live picture behind the character in the photo room, stretched to the view's
// width and kept upright whatever way the camera turns its frames.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Registry.h"
#include "engine/render/Sprite.h"
#include "engine/services/DeviceCamera.h"

#include <memory>

/// The webcam backdrop on "CamPhoto" (a SurfaceRenderer one unit wide).
class WebCamPhotoCamera : public engine::Component
{
  public:
    /// Own world rotation when the component started.
    engine::Quat baseRotation;
    /// The live camera image; unset until InitCam. The scene flow stops it on leaving the photo room.
    std::shared_ptr<engine::CameraStream> webCamTexture;

    void start() override;
    void update() override;
    void onDestroy() override;
    /// Starts the camera picture: scale x spans the view, a new 1024x600 at 30 fps image is started and
    /// replaces the surface's picture from its first frame on (with no frames, and once the camera stops
    /// or fails, the surface shows its own).
    void InitCam();

    static void describe(engine::TypeBuilder<WebCamPhotoCamera>& type);

  private:
    /// Copies a newly delivered frame into the live picture and puts that on the surface.
    void showNewFrame();
    /// Puts the scene's own picture back on the surface (the camera stopped or failed).
    void showPlaceholder();

    /// The live picture; its image is replaced by every new frame.
    std::shared_ptr<engine::Sprite> liveSprite_;
    /// The picture the scene gave the surface, shown whenever the camera delivers nothing.
    engine::SpriteRef placeholder_;
    /// Frame number of the frame shown (0: none yet).
    long shownFrame_ = 0;
    /// Camera images started so far (a new one per InitCam).
    int streams_ = 0;
};
