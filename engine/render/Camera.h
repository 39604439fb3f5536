// The orthographic camera: what part of the world the screen shows. Screen points are pixels with the
// origin at the bottom-left; a screen point's z is the distance in front of the camera in world units.
// A wider screen shows more width, never a stretched picture.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Registry.h"

namespace engine
{

/// A camera looking down +z; the main one is on the object "Main Camera" (tag "MainCamera").
class Camera : public Component
{
  public:
    /// Half of the view's height in world units.
    float orthographicSize = 5;
    /// Distance of the near and far clip planes in front of the camera, in world units.
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    /// Colour the screen is cleared to.
    Color background{0.2f, 0.2f, 0.25f, 1};

    Camera();
    /// A clone: copies the fields above (keep it in step with them).
    Camera(const Camera& other);
    ~Camera() override;

    /// The main camera: the first active camera tagged "MainCamera", else the first active camera (an
    /// object counts with its first camera only), in scene order.
    static Camera* main(const World& world);

    /// Screen width over height for the world's screen.
    float aspect() const;
    /// World point of a screen point (x, y in pixels, z the distance in front of the camera).
    Vec3 screenToWorldPoint(Vec3 screen) const;
    /// Screen point (pixels, z the distance in front of the camera) of a world point.
    Vec3 worldToScreenPoint(Vec3 point) const;
    /// True when the box lies at least partly inside the view volume (its six planes).
    bool intersectsView(const Bounds& bounds) const;
    /// The visible world rectangle at the camera's depth.
    Rect viewRect() const;

    static void describe(TypeBuilder<Camera>& type);
};

} // namespace engine
