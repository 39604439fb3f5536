// The scripted camera of headless runs and tests: still pictures from a folder in data/, cycled at the
// stream's frame rate, or no camera at all.
#pragma once

#include "engine/services/DeviceCamera.h"
#include "engine/services/ImageCodec.h"

#include <memory>
#include <string>

namespace engine
{

/// Scripted camera for headless runs and tests.
class HeadlessCamera : public CameraDevice
{
  public:
    /// Starts with no camera (as after setNone()); pictures are read through the codec (not null).
    explicit HeadlessCamera(std::shared_ptr<const ImageCodec> codec);
    ~HeadlessCamera() override;
    /// No camera: streams deliver nothing.
    void setNone();
    /// Frames from the image files (sorted by name) of a folder resource in data/, cycled at the fps.
    void setFrames(const std::string& folderResource);
    /// Rotation angle reported by every stream from now on.
    void setRotation(int degrees);
    std::unique_ptr<CameraStream> open(int width, int height, int fps) override;

    struct State;

  private:
    std::shared_ptr<const ImageCodec> codec_;
    std::shared_ptr<State> state_;
};

} // namespace engine
