// 2D collision shapes. A collider belongs to the body of the nearest Rigidbody2D on its object or up
// its parents, or to an implicit body of its own when there is none. Shapes are given in the collider
// object's local units (before its world scale); physics and queries apply the object's world
// placement. Every collider is a trigger here: contacts are reported, nothing is pushed.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Sprite.h"

#include <memory>
#include <string>
#include <vector>

namespace engine
{

template <class T> class TypeBuilder;
class Rigidbody2D;

/// A convex polygon (at most 8 vertices, counter-clockwise) or a circle, in local units.
struct ConvexPiece
{
    std::vector<Vec2> vertices;
    /// > 0 for a circle centred at `center`; vertices then stay empty.
    float radius = 0;
    Vec2 center;
};

/// Base of the collider components.
class Collider2D : public Component
{
  public:
    /// Only trigger contacts exist in this engine; the flag is kept for scene data and dumps.
    bool isTrigger = true;
    /// Shape offset from the object's pivot, local units.
    Vec2 offset;

    /// Drawing order of the SpriteRenderer on the same object, or 0 without one.
    int sortingOrder() const;
    /// The body this collider belongs to (nearest Rigidbody2D up the chain), or null for an implicit one.
    Rigidbody2D* attachedRigidbody() const;
    /// The object whose contact handlers hear about this collider besides its own: the body's object,
    /// or its own object for an implicit body.
    GameObject& bodyObject() const;
    /// The shape pieces in local units (offset applied). Valid until the shape changes.
    const std::vector<ConvexPiece>& pieces() const;
    /// Bumped whenever the pieces change (physics rebuilds its shapes then).
    long shapeVersion() const { return shapeVersion_; }
    /// True when the world point lies inside the shape, with the object's current placement.
    bool overlapPoint(Vec2 world) const;
    /// Fraction (0..1) along the world segment from a to b where it first touches the shape; < 0 for a miss.
    float segmentEntry(Vec2 a, Vec2 b) const;

    void onDisable() override;

  protected:
    Collider2D() = default;
    Collider2D(const Collider2D& other);
    /// Recomputes the pieces (without offset) into `out`.
    virtual void buildPieces(std::vector<ConvexPiece>& out) const = 0;
    template <class T> static void describeBase(TypeBuilder<T>& type);

  private:
    /// A hash of everything the pieces depend on; the pieces are rebuilt when it changes.
    virtual size_t shapeHash() const = 0;

    mutable std::vector<ConvexPiece> pieces_;
    mutable bool shapeValid_ = false;
    mutable long shapeVersion_ = 0;
    mutable size_t shapeHash_ = 0;
};

/// Component "BoxCollider2D": an axis-aligned box in local units.
class BoxCollider2D : public Collider2D
{
  public:
    Vec2 size{1, 1};
    static void describe(TypeBuilder<BoxCollider2D>& type);

  private:
    void buildPieces(std::vector<ConvexPiece>& out) const override;
    size_t shapeHash() const override;
};

/// Component "CircleCollider2D".
class CircleCollider2D : public Collider2D
{
  public:
    /// Radius in local units.
    float radius = 0.5f;
    static void describe(TypeBuilder<CircleCollider2D>& type);

  private:
    void buildPieces(std::vector<ConvexPiece>& out) const override;
    size_t shapeHash() const override;
};

/// Component "PolygonCollider2D": a polygon given by points (any simple polygon, split into convex
/// pieces), or the outline of a sprite.
class PolygonCollider2D : public Collider2D
{
  public:
    /// Builds the shape from the outline of the sprite shown by the SpriteRenderer on this object (or
    /// of `outlineSprite` when set). Outlines are traced once per sprite and cached.
    bool fromSprite = false;
    /// Sprite resource whose outline is used instead of the renderer's.
    std::string outlineSprite;
    /// The polygon's corners in local units, used when fromSprite is false.
    std::vector<Vec2> points;

    static void describe(TypeBuilder<PolygonCollider2D>& type);
    /// Starts tracing the sprite's outline on a thread, so that the first physics step after a scene
    /// load finds it made (or waits only for the rest).
    void awake() override;

  private:
    void buildPieces(std::vector<ConvexPiece>& out) const override;
    size_t shapeHash() const override;
    /// The sprite whose outline is used (null when there is none).
    SpriteRef outlineSource() const;
};

/// Sprite outlines kept traced: one per sprite in use since the last new sprite was traced (tests).
size_t tracedOutlineCount();

} // namespace engine
