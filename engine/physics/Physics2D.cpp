// Design note: every taking-part collider gets a Box2D body of its own (dynamic, gravity scale 0, never
// sleeping, sensor fixtures) placed at its object's world position and z rotation before each step;
// its fixtures are rebuilt when the collider's pieces or world scale change. Logical bodies (the
// nearest Rigidbody2D, or the collider's own object) live only here: after the step the touching
// fixture pairs are folded into collider pairs, pairs within one logical body are dropped, and the set
// is compared with the previous step's to make begin/continue/end events. Events hold handles and are
// sent only after the comparison, so handlers may destroy or disable anything.
#include "engine/physics/Physics2D.h"

#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

namespace engine
{

namespace
{

// The order of the values matters: dispatchAll sorts by them, so it is the order of sending.
enum class ContactPhase
{
    Exit,
    Enter,
    Stay
};

using ColliderPair = std::pair<Collider2D*, Collider2D*>;

// Puts the lower address first, so that two colliders have one map key whichever way round Box2D
// reports them.
ColliderPair ordered(Collider2D* a, Collider2D* b)
{
    return a < b ? ColliderPair{a, b} : ColliderPair{b, a};
}

bool asleep(const GameObject& object)
{
    for (const GameObject* at = &object; at; at = at->parent())
        if (at->asleep())
            return true;
    return false;
}

bool takesPart(const Collider2D& collider)
{
    if (!collider.alive() || !collider.isActiveAndEnabled() || asleep(collider.gameObject()))
        return false;
    Rigidbody2D* body = collider.attachedRigidbody();
    return !body || body->simulated;
}

// Serves only as an identity to compare and must not be dereferenced: it is the address of a
// Rigidbody2D in one case and of a GameObject in the other.
const void* logicalBody(const Collider2D& collider)
{
    Rigidbody2D* body = collider.attachedRigidbody();
    return body ? static_cast<const void*>(body) : static_cast<const void*>(&collider.gameObject());
}

// Follows where the rotation takes the x axis and measures that direction in the xy plane. A
// quarter turn about z sends (1, 0, 0) to (0, 1, 0), which gives pi / 2.
float zAngle(const Transform& transform)
{
    Vec3 axis = transform.rotation().rotate({1, 0, 0});
    return std::atan2(axis.y, axis.x);
}

/// Corners welded and checked so that Box2D accepts them; false for a piece too small to keep.
bool usablePolygon(const std::vector<b2Vec2>& corners)
{
    if (corners.size() < 3 || corners.size() > b2_maxPolygonVertices)
        return false;
    // Twice the signed area. A negative scale on one axis mirrors the corners and flips the sign,
    // hence the absolute value at the end.
    float area = 0;
    for (size_t i = 0; i < corners.size(); ++i)
    {
        const b2Vec2& a = corners[i];
        const b2Vec2& b = corners[(i + 1) % corners.size()];
        area += a.x * b.y - a.y * b.x;
        if (b2DistanceSquared(a, b) < 4 * b2_linearSlop * b2_linearSlop)
            return false;
    }
    return std::fabs(area) / 2 > 4 * b2_linearSlop * b2_linearSlop;
}

// Gathers the receivers first and calls them afterwards, since a handler may change the component
// lists being walked. The Refs allow each receiver and the other collider to be checked again
// before every call. Components on bodyObject() hear the event too, but are not gathered twice
// when that is the collider's own object.
void dispatch(ContactPhase phase, Collider2D& self, Collider2D& other)
{
    std::vector<Ref<Component>> receivers;
    auto gather = [&](GameObject& object)
    {
        for (Component* component : object.components())
            if (component->isActiveAndEnabled())
                receivers.emplace_back(component);
    };
    gather(self.gameObject());
    if (GameObject& body = self.bodyObject(); &body != &self.gameObject())
        gather(body);
    Ref<Collider2D> otherRef(&other);
    for (const Ref<Component>& receiver : receivers)
    {
        Component* component = receiver.get();
        if (!component || !otherRef || !component->isActiveAndEnabled())
            continue;
        switch (phase)
        {
        case ContactPhase::Exit:
            component->onTriggerExit2D(other);
            break;
        case ContactPhase::Enter:
            component->onTriggerEnter2D(other);
            break;
        case ContactPhase::Stay:
            component->onTriggerStay2D(other);
            break;
        }
    }
}

struct ContactEvent
{
    ContactPhase phase;
    Ref<Collider2D> a;
    Ref<Collider2D> b;
};

/// Sends every event of a step, exits first, then begins, then continues; both sides hear of each.
void dispatchAll(std::vector<ContactEvent>& events)
{
    std::stable_sort(events.begin(), events.end(),
                     [](const ContactEvent& x, const ContactEvent& y) { return x.phase < y.phase; });
    for (const ContactEvent& event : events)
    {
        if (Collider2D* a = event.a.get(); a && event.b)
            dispatch(event.phase, *a, *event.b.get());
        // Looked up again, because the handlers called for the first side may have destroyed
        // either collider.
        if (Collider2D* b = event.b.get(); b && event.a)
            dispatch(event.phase, *b, *event.a.get());
    }
}

} // namespace

struct Physics2D::Impl
{
    struct Record
    {
        Ref<Collider2D> collider;
        b2Body* body = nullptr;
        // The version of the collider's pieces that the fixtures were built from; -1 until they
        // are built.
        long shapeVersion = -1;
        Vec2 scale;
        int sceneOrder = 0;
        /// Box2D collision group: colliders of one rigidbody share a negative group, so Box2D never
        /// makes contacts between them (they would be dropped as one logical body anyway); 0 alone.
        int16 group = 0;
    };
    struct Touching
    {
        Ref<Collider2D> a;
        Ref<Collider2D> b;
    };

    b2World simulation{b2Vec2(0, 0)};
    // Keyed by address, which a later collider may come to reuse. The Ref in the record tells
    // whether the entry still belongs to the collider at that address.
    std::unordered_map<Collider2D*, Record> records;
    /// Collision groups by rigidbody; the group of a body that is gone goes to the next new one.
    std::vector<std::pair<Ref<Rigidbody2D>, int16>> groups;

    // Groups count down from -1, so the first rigidbody gets -1 and the second -2. Reusing the
    // entry of a dead owner keeps the list from growing with every body ever created.
    int16 groupOf(Rigidbody2D* body)
    {
        if (!body)
            return 0;
        for (auto& [owner, group] : groups)
            if (owner.get() == body)
                return group;
        for (auto& [owner, group] : groups)
            if (!owner)
            {
                owner = body;
                return group;
            }
        groups.emplace_back(body, static_cast<int16>(-static_cast<int>(groups.size()) - 1));
        return groups.back().second;
    }
    std::map<ColliderPair, Touching> touching;

    void removeRecord(Collider2D* key)
    {
        auto it = records.find(key);
        if (it == records.end())
            return;
        simulation.DestroyBody(it->second.body);
        records.erase(it);
    }

    // The scale is worked into the shapes themselves, because a Box2D body has a position and an
    // angle but no scale.
    void rebuildFixtures(Record& record, const Collider2D& collider, Vec2 scale)
    {
        for (b2Fixture* fixture = record.body->GetFixtureList(); fixture;)
        {
            b2Fixture* next = fixture->GetNext();
            record.body->DestroyFixture(fixture);
            fixture = next;
        }
        b2FixtureDef def;
        def.isSensor = true;
        def.density = 1;
        def.filter.groupIndex = record.group;
        for (const ConvexPiece& piece : collider.pieces())
        {
            if (piece.radius > 0)
            {
                b2CircleShape circle;
                circle.m_p.Set(piece.center.x * scale.x, piece.center.y * scale.y);
                // Box2D has no ellipses, so an uneven scale uses the mean of both factors: a scale
                // of (2, -1) makes the radius 1.5 times as large.
                circle.m_radius = piece.radius * (std::fabs(scale.x) + std::fabs(scale.y)) / 2;
                if (circle.m_radius <= b2_linearSlop)
                    continue;
                def.shape = &circle;
                record.body->CreateFixture(&def);
                continue;
            }
            std::vector<b2Vec2> corners;
            for (Vec2 v : piece.vertices)
                corners.emplace_back(v.x * scale.x, v.y * scale.y);
            if (!usablePolygon(corners))
                continue;
            b2PolygonShape polygon;
            polygon.Set(corners.data(), static_cast<int32>(corners.size()));
            // Takes away the thin skin Box2D gives polygons, so that contact begins at the actual
            // edges.
            polygon.m_radius = 0;
            def.shape = &polygon;
            record.body->CreateFixture(&def);
        }
        // Stored even when every piece was skipped, so that an unusable shape is not rebuilt at
        // each step.
        record.shapeVersion = collider.shapeVersion();
        record.scale = scale;
    }

    // Brings the collider's body up to date before the step, creating it when needed. The group is
    // settled before the fixtures are rebuilt, because rebuildFixtures takes it from the record.
    void place(Collider2D& collider, int sceneOrder)
    {
        auto [it, added] = records.try_emplace(&collider);
        Record& record = it->second;
        // A differing Ref means the address now belongs to another collider, so the old body is
        // destroyed and the record starts afresh, with its shape version back at -1.
        if (added || record.collider.get() != &collider)
        {
            if (record.body)
                simulation.DestroyBody(record.body);
            b2BodyDef def;
            def.type = b2_dynamicBody;
            def.gravityScale = 0;
            def.allowSleep = false;
            def.fixedRotation = true;
            def.userData.pointer = reinterpret_cast<uintptr_t>(&collider);
            record = Record{};
            record.collider = &collider;
            record.body = simulation.CreateBody(&def);
        }
        record.sceneOrder = sceneOrder;
        const Transform& transform = collider.transform();
        Vec3 position = transform.position();
        b2Vec2 target(position.x, position.y);
        float angle = zAngle(transform);
        if (!(record.body->GetPosition() == target) || record.body->GetAngle() != angle)
            record.body->SetTransform(target, angle);
        record.body->SetLinearVelocity(b2Vec2(0, 0));
        // The result is not used here. The call comes before shapeVersion() is read below, so a
        // version change it brings about is noticed in this step.
        collider.pieces();
        if (int16 group = groupOf(collider.attachedRigidbody()); group != record.group)
        {
            record.group = group;
            // Each fixture holds its own copy of the group, and SetFilterData makes Box2D filter
            // the existing contacts again.
            for (b2Fixture* fixture = record.body->GetFixtureList(); fixture; fixture = fixture->GetNext())
            {
                b2Filter filter = fixture->GetFilterData();
                filter.groupIndex = group;
                fixture->SetFilterData(filter);
            }
        }
        Vec2 scale = transform.lossyScale().xy();
        if (record.shapeVersion != collider.shapeVersion() || !(record.scale == scale))
            rebuildFixtures(record, collider, scale);
    }

    /// The collider pairs touching after the step, within different logical bodies.
    std::map<ColliderPair, Touching> touchingPairs()
    {
        std::map<ColliderPair, Touching> now;
        for (b2Contact* contact = simulation.GetContactList(); contact; contact = contact->GetNext())
        {
            if (!contact->IsTouching())
                continue;
            // The stored address can be followed because run removes the records of dead colliders
            // before it steps the simulation.
            auto* a = reinterpret_cast<Collider2D*>(contact->GetFixtureA()->GetBody()->GetUserData().pointer);
            auto* b = reinterpret_cast<Collider2D*>(contact->GetFixtureB()->GetBody()->GetUserData().pointer);
            if (a == b || logicalBody(*a) == logicalBody(*b))
                continue;
            now.try_emplace(ordered(a, b), Touching{a, b});
        }
        return now;
    }

    int orderOf(const Ref<Collider2D>& collider) const
    {
        auto it = records.find(collider.get());
        return it == records.end() ? 0 : it->second.sceneOrder;
    }
};

Physics2D::Physics2D() : impl_(std::make_unique<Impl>()) {}

// Defined here, where Impl is a complete type, as destroying the owned Impl requires.
Physics2D::~Physics2D() = default;

void Physics2D::run(World& world)
{
    Impl& impl = *impl_;
    std::vector<Collider2D*> stale;
    // The Ref is compared first, so takesPart is not called on a dead collider. Keys are collected
    // and removed afterwards, since erasing an entry inside this loop would invalidate its
    // iterator.
    for (auto& [key, record] : impl.records)
        if (record.collider.get() != key || !takesPart(*key))
            stale.push_back(key);
    for (Collider2D* key : stale)
        impl.removeRecord(key);

    int sceneOrder = 0;
    world.visitAwake(
        [&](GameObject& object)
        {
            for (int k = 0; Collider2D* collider = object.getComponent<Collider2D>(k); ++k)
                if (takesPart(*collider))
                    impl.place(*collider, sceneOrder++);
        });

    // The clamp turns a negative time into 0 and caps long frames. One velocity and one position
    // iteration are enough, because sensors cause no collision response.
    impl.simulation.Step(std::clamp(world.deltaTime(), 0.0f, kMaxStep), 1, 1);

    auto now = impl.touchingPairs();
    std::vector<ContactEvent> events;
    for (auto& [pair, contact] : impl.touching)
        if (!now.count(pair))
            events.push_back({ContactPhase::Exit, contact.a, contact.b});
    for (auto& [pair, contact] : now)
        events.push_back(
            {impl.touching.count(pair) ? ContactPhase::Stay : ContactPhase::Enter, contact.a, contact.b});
    // The maps are ordered by address, which can differ from one launch to the next, so events are
    // put in scene order. The later sort by phase is stable and keeps this order within each
    // phase.
    std::stable_sort(events.begin(), events.end(),
                     [&](const ContactEvent& x, const ContactEvent& y)
                     {
                         return std::make_pair(impl.orderOf(x.a), impl.orderOf(x.b)) <
                                std::make_pair(impl.orderOf(y.a), impl.orderOf(y.b));
                     });
    // Replaced before any handler runs, so that a handler calling endContacts works on the pairs
    // of this step.
    impl.touching = std::move(now);
    dispatchAll(events);
}

// Sends the exits of one collider at once instead of at the next step. Its pairs and its record
// are removed before the handlers run, so the next run does not report the same exits again.
void Physics2D::endContacts(Collider2D& collider)
{
    Impl& impl = *impl_;
    std::vector<ContactEvent> events;
    for (auto it = impl.touching.begin(); it != impl.touching.end();)
    {
        if (it->first.first == &collider || it->first.second == &collider)
        {
            events.push_back({ContactPhase::Exit, it->second.a, it->second.b});
            it = impl.touching.erase(it);
        }
        else
            ++it;
    }
    impl.removeRecord(&collider);
    dispatchAll(events);
}

int Physics2D::contactCount() const
{
    return static_cast<int>(impl_->touching.size());
}

// Asks the colliders directly instead of the simulation, so the result does not depend on a step
// having run. Colliders with equal sorting order stay in visiting order.
std::vector<Collider2D*> overlapPointAll(World& world, Vec2 point)
{
    std::vector<Collider2D*> hits;
    world.visitAwake(
        [&](GameObject& object)
        {
            for (int k = 0; Collider2D* collider = object.getComponent<Collider2D>(k); ++k)
                if (collider->enabled() && collider->overlapPoint(point))
                    hits.push_back(collider);
        });
    std::stable_sort(hits.begin(), hits.end(),
                     [](Collider2D* a, Collider2D* b) { return a->sortingOrder() > b->sortingOrder(); });
    return hits;
}

std::vector<Collider2D*> raycastAll(World& world, Vec2 origin, Vec2 direction, float distance)
{
    float length = direction.length();
    if (length < 1e-6f)
        return overlapPointAll(world, origin);
    // Dividing by the length makes distance count in world units however long direction is: (3, 4)
    // with distance 10 gives the factor 2 and an end point offset by (6, 8). The cap keeps an
    // infinite distance from producing an infinite end point.
    Vec2 end = origin + direction * (std::min(distance, 1e6f) / length);
    std::vector<std::pair<float, Collider2D*>> hits;
    world.visitAwake(
        [&](GameObject& object)
        {
            for (int k = 0; Collider2D* collider = object.getComponent<Collider2D>(k); ++k)
                if (collider->enabled())
                    if (float t = collider->segmentEntry(origin, end); t >= 0)
                        hits.emplace_back(t, collider);
        });
    // Nearest entry first; colliders entered at the same t stay in visiting order.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Collider2D*> sorted;
    for (const auto& hit : hits)
        sorted.push_back(hit.second);
    return sorted;
}

} // namespace engine
