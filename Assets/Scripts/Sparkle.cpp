/*
 * Drives a picture's short life from one number, its age as a share of the lifetime. The object is
 * built by spawn, start stamps the birth time, and each update works out size and opacity afresh
 * from the age, while position and turn build up frame by frame. At age 1 the update destroys the
 * object and returns before touching it again.
 */
#include "Scripts/Sparkle.h"

#include "engine/core/World.h"
#include "engine/render/SpriteRenderer.h"

#include <algorithm>

namespace
{
/// Shares of its life: growing until kGrown, fading from kFading.
constexpr float kGrown = 0.25f;
constexpr float kFading = 0.5f;
} // namespace

void Sparkle::describe(engine::TypeBuilder<Sparkle>& type)
{
    type.field("velocity", &Sparkle::velocity)
        .field("spin", &Sparkle::spin)
        .field("lifetime", &Sparkle::lifetime)
        .field("startSize", &Sparkle::startSize)
        .field("fullSize", &Sparkle::fullSize)
        .property("age", [](const Sparkle& sparkle) { return engine::Value(sparkle.age()); });
}

Sparkle* Sparkle::spawn(engine::World& world, const char* name, const engine::SpriteRef& sprite,
                        engine::Vec3 where, int order)
{
    if (!sprite)
        return nullptr;
    engine::GameObject* object = world.createObject(name);
    object->transform().setPosition(where);
    auto* renderer = object->addComponent<engine::SpriteRenderer>();
    renderer->sprite = sprite;
    renderer->sortingOrder = order;
    auto* sparkle = object->addComponent<Sparkle>();
    // Sized here already, so that a frame drawn before the first update shows the birth size, 0.3
    // with the defaults.
    float size = sparkle->startSize * sparkle->fullSize;
    object->transform().setLocalScale({size, size, 1});
    return sparkle;
}

void Sparkle::start()
{
    born_ = world().time();
}

float Sparkle::age() const
{
    // Until start has run, born_ is -1 and the age stays 0; the lifetime test also keeps the
    // division below away from zero.
    if (born_ < 0 || lifetime <= 0)
        return 0;
    return std::clamp(static_cast<float>(world().time() - born_) / lifetime, 0.0f, 1.0f);
}

void Sparkle::update()
{
    float t = age();
    if (t >= 1)
    {
        world().destroy(&gameObject());
        return;
    }
    float full = std::min(fullSize, 1.0f);
    float grow = std::min(t / kGrown, 1.0f);
    // With the defaults the size is 0.3 at birth and 1 at age 0.25, then shrinks slowly: at age
    // 0.75 it is 1 - 0.3 * 0.5 = 0.85, with opacity 0.5.
    float size = full * (startSize + (1 - startSize) * grow) * (t > kGrown ? 1 - 0.3f * (t - kGrown) : 1);
    transform().setLocalScale({size, size, 1});
    transform().setPosition(transform().position() + velocity * world().deltaTime());
    transform().rotateSelf({0, 0, spin * world().deltaTime()});
    if (auto* renderer = gameObject().getComponent<engine::SpriteRenderer>())
        renderer->color = renderer->color.withAlpha(t < kFading ? 1 : 1 - (t - kFading) / (1 - kFading));
}
