// Design note: a collider keeps its convex pieces in local units and rebuilds them only when a hash of
// its shape inputs changes (size, radius, points, the outline sprite and its version). Queries map the
// world point or segment into the collider object's local frame, so rotation and any scale of the
// chain of parents are exact without rebuilding. Sprite outlines are traced once per sprite picture and
// shared by every collider that uses them (a drag makes one collider per garment); the outlines of
// sprites gone are dropped when a new sprite is traced.
#include "engine/physics/Collider2D.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/physics/Outline.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Rasterizer.h"
#include "engine/render/SpriteRenderer.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <map>

namespace engine
{

namespace
{

void hashCombine(size_t& seed, size_t value)
{
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

size_t hashFloats(std::initializer_list<float> values)
{
    size_t seed = 0;
    for (float v : values)
        hashCombine(seed, std::hash<float>{}(v));
    return seed;
}

float cross(Vec2 a, Vec2 b)
{
    return a.x * b.y - a.y * b.x;
}

ConvexPiece pieceOf(const OutlinePolygon& polygon)
{
    ConvexPiece piece;
    piece.vertices = polygon;
    return piece;
}

std::vector<ConvexPiece> tracePieces(const Image& picture, float pixelsPerUnit, Vec2 pivot)
{
    std::vector<ConvexPiece> pieces;
    for (const OutlinePolygon& polygon : convexPiecesFromAlpha(picture, pixelsPerUnit, pivot))
        pieces.push_back(pieceOf(polygon));
    return pieces;
}

/// A sprite's outline pieces, traced once per picture and version, perhaps on a thread (tracing ahead).
struct TracedOutline
{
    std::weak_ptr<const Sprite> sprite;
    long version = 0;
    std::vector<ConvexPiece> pieces;
    /// The pieces being traced on a thread, until they are taken.
    std::future<std::vector<ConvexPiece>> ahead;
};

std::map<const Sprite*, TracedOutline>& tracedOutlines()
{
    static std::map<const Sprite*, TracedOutline> cache;
    return cache;
}

/// True while a thread still traces the entry's pieces (dropping it then would wait for the thread).
bool stillTracing(const TracedOutline& entry)
{
    return entry.ahead.valid() && entry.ahead.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
}

/// The cache entry of a sprite's outline. A new sprite first drops the entries of sprites gone: scene
/// loads read sprites anew, so a cache keyed by the sprite grew with every load over a long session.
TracedOutline& outlineEntry(const Sprite& sprite)
{
    auto& cache = tracedOutlines();
    if (auto found = cache.find(&sprite); found != cache.end())
        return found->second;
    std::erase_if(cache, [](const auto& entry)
                  { return entry.second.sprite.expired() && !stillTracing(entry.second); });
    return cache[&sprite];
}

/// The pivot of a sprite's picture in its pixels.
Vec2 pivotPixels(const Sprite& sprite)
{
    Rect rect = sprite.rect();
    return {rect.x + sprite.pivot().x * rect.width, rect.y + sprite.pivot().y * rect.height};
}

/// Outline pieces of a sprite picture, traced once per picture and version.
const std::vector<ConvexPiece>& outlinePieces(const SpriteRef& sprite)
{
    TracedOutline& entry = outlineEntry(*sprite);
    const bool current = entry.sprite.lock() == sprite && entry.version == sprite->version();
    if (current && !entry.ahead.valid())
        return entry.pieces;
    if (current)
        entry.pieces = entry.ahead.get();
    else
        entry =
            TracedOutline{sprite,
                          sprite->version(),
                          tracePieces(sprite->sourceImage(), sprite->pixelsPerUnit(), pivotPixels(*sprite)),
                          {}};
    if (entry.pieces.empty())
        log::error("Collider outline: sprite '" + sprite->name() + "' has no opaque pixels");
    return entry.pieces;
}

/// Starts tracing a vector sprite's outline on a thread of its own (rasterising it at its own size and
/// tracing take several milliseconds), unless it is traced or being traced.
void traceOutlineAhead(const SpriteRef& sprite)
{
    if (!sprite->isVector() || sprite->sourceWidth() <= 0 || sprite->sourceHeight() <= 0)
        return;
    TracedOutline& entry = outlineEntry(*sprite);
    if (entry.sprite.lock() == sprite && entry.version == sprite->version())
        return;
    entry = TracedOutline{sprite, sprite->version(), {}, {}};
    entry.ahead = std::async(std::launch::async,
                             [svg = sprite->svgText(), width = sprite->sourceWidth(),
                              height = sprite->sourceHeight(), pixelsPerUnit = sprite->pixelsPerUnit(),
                              pivot = pivotPixels(*sprite), name = sprite->name()]
                             {
                                 std::string error;
                                 Image picture = rasterizer()->rasteriseSvg(svg, width, height, error);
                                 if (picture.empty())
                                     log::error("sprite '" + name + "' could not be rasterised: " + error);
                                 return tracePieces(picture, pixelsPerUnit, pivot);
                             });
}

/// Entry fraction of the segment a→b into a convex counter-clockwise polygon (Cyrus-Beck), < 0 for a miss.
float segmentIntoPolygon(Vec2 a, Vec2 b, const std::vector<Vec2>& polygon)
{
    float enter = 0, leave = 1;
    Vec2 d = b - a;
    for (size_t i = 0; i < polygon.size(); ++i)
    {
        Vec2 p = polygon[i], q = polygon[(i + 1) % polygon.size()];
        Vec2 edge = q - p;
        float side = cross(edge, a - p);
        float rate = cross(edge, d);
        if (rate == 0)
        {
            if (side < 0)
                return -1;
            continue;
        }
        float t = -side / rate;
        if (rate > 0)
            enter = std::max(enter, t);
        else
            leave = std::min(leave, t);
        if (enter > leave)
            return -1;
    }
    return enter;
}

float segmentIntoCircle(Vec2 a, Vec2 b, Vec2 center, float radius)
{
    Vec2 d = b - a, f = a - center;
    float c = f.x * f.x + f.y * f.y - radius * radius;
    if (c <= 0)
        return 0;
    float qa = d.x * d.x + d.y * d.y;
    float qb = 2 * (f.x * d.x + f.y * d.y);
    float disc = qb * qb - 4 * qa * c;
    if (qa == 0 || disc < 0)
        return -1;
    float t = (-qb - std::sqrt(disc)) / (2 * qa);
    return t >= 0 && t <= 1 ? t : -1;
}

} // namespace

size_t tracedOutlineCount()
{
    return tracedOutlines().size();
}

Collider2D::Collider2D(const Collider2D& other)
    : Component(other), isTrigger(other.isTrigger), offset(other.offset)
{
}

template <class T> void Collider2D::describeBase(TypeBuilder<T>& type)
{
    type.field("isTrigger", &Collider2D::isTrigger)
        .field("offset", &Collider2D::offset)
        .property("sortingOrder", [](const T& collider) { return Value(collider.sortingOrder()); });
}

int Collider2D::sortingOrder() const
{
    auto* renderer = gameObject().getComponent<SpriteRenderer>();
    return renderer ? renderer->sortingOrder : 0;
}

Rigidbody2D* Collider2D::attachedRigidbody() const
{
    for (GameObject* at = &gameObject(); at; at = at->parent())
        if (auto* body = at->getComponent<Rigidbody2D>())
            return body;
    return nullptr;
}

GameObject& Collider2D::bodyObject() const
{
    Rigidbody2D* body = attachedRigidbody();
    return body ? body->gameObject() : gameObject();
}

const std::vector<ConvexPiece>& Collider2D::pieces() const
{
    size_t hash = shapeHash();
    hashCombine(hash, hashFloats({offset.x, offset.y}));
    if (shapeValid_ && hash == shapeHash_)
        return pieces_;
    pieces_.clear();
    buildPieces(pieces_);
    for (ConvexPiece& piece : pieces_)
    {
        piece.center = piece.center + offset;
        for (Vec2& v : piece.vertices)
            v = v + offset;
    }
    shapeHash_ = hash;
    shapeValid_ = true;
    ++shapeVersion_;
    return pieces_;
}

bool Collider2D::overlapPoint(Vec2 world) const
{
    const Transform& transform = gameObject().transform();
    Vec2 p = transform.inverseTransformPoint({world.x, world.y, transform.position().z}).xy();
    for (const ConvexPiece& piece : pieces())
    {
        if (piece.radius > 0)
        {
            if ((p - piece.center).length() <= piece.radius)
                return true;
            continue;
        }
        bool inside = piece.vertices.size() >= 3;
        for (size_t i = 0; i < piece.vertices.size() && inside; ++i)
        {
            Vec2 a = piece.vertices[i], b = piece.vertices[(i + 1) % piece.vertices.size()];
            inside = cross(b - a, p - a) >= 0;
        }
        if (inside)
            return true;
    }
    return false;
}

float Collider2D::segmentEntry(Vec2 a, Vec2 b) const
{
    const Transform& transform = gameObject().transform();
    float z = transform.position().z;
    Vec2 la = transform.inverseTransformPoint({a.x, a.y, z}).xy();
    Vec2 lb = transform.inverseTransformPoint({b.x, b.y, z}).xy();
    float best = -1;
    for (const ConvexPiece& piece : pieces())
    {
        float t = piece.radius > 0 ? segmentIntoCircle(la, lb, piece.center, piece.radius)
                                   : segmentIntoPolygon(la, lb, piece.vertices);
        if (t >= 0 && (best < 0 || t < best))
            best = t;
    }
    return best;
}

void Collider2D::onDisable()
{
    if (auto* physics = world().system<Physics2D>())
        physics->endContacts(*this);
}

void BoxCollider2D::describe(TypeBuilder<BoxCollider2D>& type)
{
    describeBase(type);
    type.field("size", &BoxCollider2D::size);
}

void BoxCollider2D::buildPieces(std::vector<ConvexPiece>& out) const
{
    float hx = size.x / 2, hy = size.y / 2;
    out.push_back(pieceOf({{-hx, -hy}, {hx, -hy}, {hx, hy}, {-hx, hy}}));
}

size_t BoxCollider2D::shapeHash() const
{
    return hashFloats({size.x, size.y});
}

void CircleCollider2D::describe(TypeBuilder<CircleCollider2D>& type)
{
    describeBase(type);
    type.field("radius", &CircleCollider2D::radius);
}

void CircleCollider2D::buildPieces(std::vector<ConvexPiece>& out) const
{
    ConvexPiece circle;
    circle.radius = radius;
    out.push_back(circle);
}

size_t CircleCollider2D::shapeHash() const
{
    return hashFloats({radius});
}

void PolygonCollider2D::describe(TypeBuilder<PolygonCollider2D>& type)
{
    describeBase(type);
    type.field("fromSprite", &PolygonCollider2D::fromSprite)
        .field("outlineSprite", &PolygonCollider2D::outlineSprite)
        .field("points", &PolygonCollider2D::points);
}

void PolygonCollider2D::awake()
{
    if (!fromSprite)
        return;
    if (SpriteRef sprite = outlineSource())
        traceOutlineAhead(sprite);
}

SpriteRef PolygonCollider2D::outlineSource() const
{
    if (!outlineSprite.empty())
        return loadSprite(outlineSprite);
    auto* renderer = gameObject().getComponent<SpriteRenderer>();
    return renderer ? renderer->sprite : nullptr;
}

void PolygonCollider2D::buildPieces(std::vector<ConvexPiece>& out) const
{
    if (fromSprite)
    {
        if (SpriteRef sprite = outlineSource())
            out = outlinePieces(sprite);
        return;
    }
    if (points.size() < 3)
        return;
    for (const OutlinePolygon& polygon : splitConvex(points))
        out.push_back(pieceOf(polygon));
}

size_t PolygonCollider2D::shapeHash() const
{
    size_t seed = std::hash<bool>{}(fromSprite);
    if (fromSprite)
    {
        SpriteRef sprite = outlineSource();
        hashCombine(seed, std::hash<const void*>{}(sprite.get()));
        hashCombine(seed, sprite ? static_cast<size_t>(sprite->version()) : 0);
        return seed;
    }
    for (Vec2 p : points)
        hashCombine(seed, hashFloats({p.x, p.y}));
    return seed;
}

} // namespace engine
