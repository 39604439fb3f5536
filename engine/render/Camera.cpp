/*
 * Converts between world units and screen pixels for an orthographic view, tests boxes against
 * that view and picks a world's main camera. Both point conversions and the box test start from
 * viewRect, which follows the transform, orthographicSize and the screen's aspect, so they agree
 * with one another. Constructors and the destructor keep a shared list of living cameras, which
 * main searches.
 */
#include "engine/render/Camera.h"

#include "engine/core/World.h"

#include <vector>

namespace engine
{

void Camera::describe(TypeBuilder<Camera>& type)
{
    type.field("orthographicSize", &Camera::orthographicSize)
        .field("nearClipPlane", &Camera::nearClipPlane)
        .field("farClipPlane", &Camera::farClipPlane)
        .field("background", &Camera::background);
}

namespace
{

/// Every camera component in existence; Camera::main looks through these instead of the whole scene.
std::vector<Camera*>& livingCameras()
{
    static std::vector<Camera*> cameras;
    return cameras;
}

} // namespace

Camera::Camera()
{
    livingCameras().push_back(this);
}

// Written out because a clone must also enter the list; a defaulted copy would leave it invisible
// to main.
Camera::Camera(const Camera& other)
    : Component(other), orthographicSize(other.orthographicSize), nearClipPlane(other.nearClipPlane),
      farClipPlane(other.farClipPlane), background(other.background)
{
    livingCameras().push_back(this);
}

Camera::~Camera()
{
    // Without this, main would read a destroyed camera.
    std::erase(livingCameras(), this);
}

Camera* Camera::main(const World& world)
{
    Camera* tagged = nullptr;
    Camera* any = nullptr;
    for (Camera* camera : livingCameras())
    {
        // The list holds the cameras of all worlds, so those of others are passed over.
        if (!camera->isActiveAndEnabled() || &camera->world() != &world)
            continue;
        const GameObject& object = camera->gameObject();
        // With one camera per object left, comparing objects is enough to order cameras.
        if (object.getComponent<Camera>() != camera)
            continue;
        // The list is in order of construction, not scene order, hence the comparison.
        if (!any || world.comesBefore(&object, &any->gameObject()))
            any = camera;
        if (object.tag() == "MainCamera" && (!tagged || world.comesBefore(&object, &tagged->gameObject())))
            tagged = camera;
    }
    return tagged ? tagged : any;
}

float Camera::aspect() const
{
    Screen screen = world().screen();
    return screen.height > 0 ? static_cast<float>(screen.width) / static_cast<float>(screen.height) : 1.0f;
}

// With size 5, a 1920 by 1080 screen and the eye at the origin, the rectangle starts at about
// (-8.89, -5) and measures about 17.78 by 10.
Rect Camera::viewRect() const
{
    Vec3 eye = transform().position();
    float halfHeight = orthographicSize;
    float halfWidth = orthographicSize * aspect();
    return {eye.x - halfWidth, eye.y - halfHeight, 2 * halfWidth, 2 * halfHeight};
}

Vec3 Camera::screenToWorldPoint(Vec3 screen) const
{
    Screen size = world().screen();
    Rect view = viewRect();
    // u and v are fractions of the screen from its bottom-left: pixel (960, 540) of 1920 by 1080
    // gives 0.5 and 0.5, the eye's own x and y. An empty screen gives 0 instead of dividing by
    // zero.
    float u = size.width > 0 ? screen.x / static_cast<float>(size.width) : 0;
    float v = size.height > 0 ? screen.y / static_cast<float>(size.height) : 0;
    return {view.x + u * view.width, view.y + v * view.height, transform().position().z + screen.z};
}

Vec3 Camera::worldToScreenPoint(Vec3 point) const
{
    Screen size = world().screen();
    Rect view = viewRect();
    float u = view.width > 0 ? (point.x - view.x) / view.width : 0;
    float v = view.height > 0 ? (point.y - view.y) / view.height : 0;
    return {u * static_cast<float>(size.width), v * static_cast<float>(size.height),
            point.z - transform().position().z};
}

bool Camera::intersectsView(const Bounds& bounds) const
{
    Rect view = viewRect();
    float eyeZ = transform().position().z;
    Vec3 lo = bounds.min();
    Vec3 hi = bounds.max();
    // A box that only touches a plane counts as inside.
    return hi.x >= view.x && lo.x <= view.xMax() && hi.y >= view.y && lo.y <= view.yMax() &&
           hi.z >= eyeZ + nearClipPlane && lo.z <= eyeZ + farClipPlane;
}

} // namespace engine
