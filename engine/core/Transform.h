// Position, rotation and scale of a scene object, local to its parent, and the world values derived
// from the chain of parents. Rotation is kept as a quaternion; Euler angles are read and written in degrees.
#pragma once

#include "engine/core/Math.h"

namespace engine
{

class GameObject;

/// The placement of one scene object; owned by the object and living as long as it does.
class Transform
{
  public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}

    /// The object this transform places.
    GameObject& gameObject() const { return *owner_; }
    /// The parent's transform, or null at the scene root.
    Transform* parent() const;

    Vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(Vec3 p) { localPosition_ = p; }
    Quat localRotation() const { return localRotation_; }
    void setLocalRotation(Quat q) { localRotation_ = q; }
    /// Local Euler angles in degrees, each in [0, 360).
    Vec3 localEulerAngles() const { return localRotation_.euler(); }
    void setLocalEulerAngles(Vec3 degrees) { localRotation_ = Quat::fromEuler(degrees); }
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 s) { localScale_ = s; }

    /// World position in world units.
    Vec3 position() const;
    void setPosition(Vec3 world);
    /// World rotation.
    Quat rotation() const;
    void setRotation(Quat world);
    /// World Euler angles in degrees, each in [0, 360).
    Vec3 eulerAngles() const { return rotation().euler(); }
    void setEulerAngles(Vec3 degrees) { setRotation(Quat::fromEuler(degrees)); }
    /// World scale, the product of the local scales up the chain (rotation ignored).
    Vec3 lossyScale() const;

    /// Turns by an angle in degrees about the object's own axis (its local frame).
    void rotateSelf(Vec3 eulerDegrees) { localRotation_ = localRotation_ * Quat::fromEuler(eulerDegrees); }
    /// World point of a point given in this transform's local frame.
    Vec3 transformPoint(Vec3 local) const;
    /// Local point of a world point.
    Vec3 inverseTransformPoint(Vec3 world) const;

  private:
    GameObject* owner_;
    Vec3 localPosition_;
    Quat localRotation_;
    Vec3 localScale_{1, 1, 1};
};

} // namespace engine
