// The live picture is a sprite owned here whose image is replaced by each new camera frame; the
// surface shows it from the first frame on (until then, and with no camera at all, the surface keeps
// the picture the scene gave it). The rotation is re-derived every frame from the rotation at start,
// so a change of the camera's angle, to 0 as well, shows within the same frame.
#include "Scripts/WebCamPhotoCamera.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/SurfaceRenderer.h"

namespace
{
// The size and rate asked of the camera. The sprite takes its size from the frame that arrives, so
// a device may deliver another size.
constexpr int kWidth = 1024;
constexpr int kHeight = 600;
constexpr int kFps = 30;
} // namespace

void WebCamPhotoCamera::describe(engine::TypeBuilder<WebCamPhotoCamera>& type)
{
    type.field("baseRotation", &WebCamPhotoCamera::baseRotation)
        .property("webCamTexture",
                  [](const WebCamPhotoCamera& backdrop)
                  {
                      // No stream exists before InitCam, so the property reads as null until then.
                      if (!backdrop.webCamTexture)
                          return engine::Value(nullptr);
                      return engine::Value::object(
                          {{"playing", backdrop.webCamTexture->isPlaying()},
                           {"rotationAngle", backdrop.webCamTexture->rotationAngle()},
                           {"frames", backdrop.webCamTexture->frameNumber()}});
                  })
        .property("streams",
                  [](const WebCamPhotoCamera& backdrop) { return engine::Value(backdrop.streams_); })
        .operation("InitCam", &WebCamPhotoCamera::InitCam);
}

void WebCamPhotoCamera::start()
{
    baseRotation = transform().rotation();
}

void WebCamPhotoCamera::InitCam()
{
    engine::Camera* camera = engine::Camera::main(world());
    engine::Screen screen = world().screen();
    if (camera && screen.height > 0)
    {
        engine::Vec3 scale = transform().localScale();
        // orthographicSize is half the view's height, so the width is twice that times the aspect
        // ratio: size 5 on a 1280x720 screen gives 2 * 5 * 1280 / 720, about 17.8 units.
        scale.x = 2 * camera->orthographicSize * static_cast<float>(screen.width) /
                  static_cast<float>(screen.height);
        transform().setLocalScale(scale);
    }
    else
        engine::log::error("WebCamPhotoCamera: no main camera or no screen");

    if (!world().service<engine::CameraDevice>())
    {
        engine::log::error("WebCamPhotoCamera: no camera service");
        return;
    }
    webCamTexture = world().service<engine::CameraDevice>()->open(kWidth, kHeight, kFps);
    ++streams_;
    // Back to 0, so that the new stream's first frame counts as new even if its number equals the
    // last one shown from the stream before.
    shownFrame_ = 0;
    if (auto* surface = gameObject().getComponent<engine::SurfaceRenderer>())
    {
        // On a second call the surface may still hold the live sprite. Keeping that as the
        // placeholder would lose the scene's own picture.
        if (!liveSprite_ || surface->picture != liveSprite_)
            placeholder_ = surface->picture;
    }
    else
        engine::log::error("WebCamPhotoCamera: '" + gameObject().path() + "' has no SurfaceRenderer");
    webCamTexture->start();
}

void WebCamPhotoCamera::update()
{
    if (!webCamTexture)
        return;
    if (webCamTexture->isPlaying())
        showNewFrame();
    else
        showPlaceholder();
    // Built from baseRotation and not from the current rotation, so the angle never adds up over
    // frames: a steady 90 stays a quarter turn.
    transform().setRotation(
        baseRotation *
        engine::Quat::angleAxis(static_cast<float>(webCamTexture->rotationAngle()), {0, 0, 1}));
}

void WebCamPhotoCamera::showNewFrame()
{
    const engine::Image& latest = webCamTexture->latest();
    long frame = webCamTexture->frameNumber();
    // A frame already shown is not copied again, and an empty image leaves the last picture
    // standing.
    if (frame == shownFrame_ || latest.empty())
        return;
    shownFrame_ = frame;
    // The sprite gets its own copy, so it does not depend on what the stream does with its image
    // afterwards.
    auto image = std::make_shared<const engine::Image>(latest);
    if (!liveSprite_)
    {
        // The sprite is made once, with a rectangle the size of the first frame and its pivot in
        // the middle. Later frames only exchange the image inside it.
        liveSprite_ = std::make_shared<engine::Sprite>(
            "webcam", image,
            engine::Rect{0, 0, static_cast<float>(image->width), static_cast<float>(image->height)},
            engine::Vec2{0.5f, 0.5f}, engine::Sprite::kPixelsPerUnit);
        liveSprite_->setLive(true);
    }
    else
        liveSprite_->replaceImage(image);
    if (auto* surface = gameObject().getComponent<engine::SurfaceRenderer>();
        surface && surface->picture != liveSprite_)
        surface->setPicture(liveSprite_);
}

void WebCamPhotoCamera::showPlaceholder()
{
    // Only the live sprite is replaced. Any other picture on the surface stays, and repeated calls
    // while the camera is stopped change nothing more.
    if (auto* surface = gameObject().getComponent<engine::SurfaceRenderer>();
        surface && liveSprite_ && surface->picture == liveSprite_)
        surface->setPicture(placeholder_);
}

void WebCamPhotoCamera::onDestroy()
{
    if (webCamTexture)
        webCamTexture->stop();
}
