/*
 * Turns local placements into world ones, and back, by recursing through the parents up to the
 * scene root. No world value is stored, so each read reflects the parents as they stand now, and
 * the setters keep only the local value that fits the parent's placement at the time of the call.
 */
#include "engine/core/Transform.h"

#include "engine/core/GameObject.h"

namespace engine
{

Transform* Transform::parent() const
{
    GameObject* parentObject = owner_->parent();
    return parentObject ? &parentObject->transform() : nullptr;
}

Vec3 Transform::transformPoint(Vec3 local) const
{
    Vec3 placed = localRotation_.rotate(local * localScale_) + localPosition_;
    Transform* up = parent();
    return up ? up->transformPoint(placed) : placed;
}

Vec3 Transform::inverseTransformPoint(Vec3 world) const
{
    Transform* up = parent();
    Vec3 inParent = up ? up->inverseTransformPoint(world) : world;
    Vec3 unrotated = localRotation_.inverse().rotate(inParent - localPosition_);
    // An axis scaled to 0 has lost its coordinate, so 0 stands in for a division by zero.
    auto divide = [](float v, float s) { return s == 0 ? 0.0f : v / s; };
    return {divide(unrotated.x, localScale_.x), divide(unrotated.y, localScale_.y),
            divide(unrotated.z, localScale_.z)};
}

Vec3 Transform::position() const
{
    Transform* up = parent();
    return up ? up->transformPoint(localPosition_) : localPosition_;
}

void Transform::setPosition(Vec3 world)
{
    Transform* up = parent();
    localPosition_ = up ? up->inverseTransformPoint(world) : world;
}

Quat Transform::rotation() const
{
    Transform* up = parent();
    return up ? up->rotation() * localRotation_ : localRotation_;
}

void Transform::setRotation(Quat world)
{
    Transform* up = parent();
    // Solves parent * local = world for local, so the parent's inverse goes on the left.
    localRotation_ = up ? up->rotation().inverse() * world : world;
}

Vec3 Transform::lossyScale() const
{
    Transform* up = parent();
    return up ? up->lossyScale() * localScale_ : localScale_;
}

} // namespace engine
