// Two countdowns in game time, so they stop with the game when the window is hidden. The blink one runs
// always; the glance one runs only while no finger is down and no garment is dragged, and a new wait is
// drawn each time the finger lifts, so a glance never comes straight after a touch. A glance is over
// when the pupils' controller has left "Ahead" and come back to it.
#include "Scripts/IdleLife.h"

#include "Scripts/EyesLook.h"
#include "engine/animation/Animator.h"
#include "engine/core/World.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace
{
constexpr const char* kAhead = "Ahead";
/// The purpose the idle life's own random numbers are drawn for (any fixed value).
constexpr std::uint64_t kRandomStream = 0x1d1e;
/// Waits set shorter in scene data are taken as this long, so a blink never runs on every frame.
constexpr float kShortestWait = 0.5f;
constexpr std::array<const char*, 5> kLookTriggers = {"", "lookLeft", "lookRight", "lookUpLeft",
                                                      "lookUpRight"};
} // namespace

void IdleLife::describe(engine::TypeBuilder<IdleLife>& type)
{
    type.field("blinker", &IdleLife::blinker)
        .field("glancer", &IdleLife::glancer)
        .field("eyes", &IdleLife::eyes)
        .field("lids", &IdleLife::lids)
        .field("body", &IdleLife::body)
        .field("blinkMin", &IdleLife::blinkMin)
        .field("blinkMax", &IdleLife::blinkMax)
        .field("glanceMin", &IdleLife::glanceMin)
        .field("glanceMax", &IdleLife::glanceMax)
        .property("blinks", [](const IdleLife& life) { return engine::Value(life.blinks_); })
        .property("glance",
                  [](const IdleLife& life) { return engine::Value(static_cast<int>(life.glance_)); })
        .property("eyesShut", [](const IdleLife& life) { return engine::Value(life.eyesShut()); })
        .property("breath", [](const IdleLife& life) { return engine::Value(life.breath()); });
}

void IdleLife::start()
{
    started_ = true;
    random_ = world().random().stream(kRandomStream);
    if (eyes)
        eyesRest_ = eyes->transform().localPosition();
    if (body)
        bodyRest_ = body->transform().localPosition().y;
    untilBlink_ = draw(blinkMin, blinkMax);
    untilGlance_ = draw(glanceMin, glanceMax);
}

void IdleLife::update()
{
    float dt = world().deltaTime();
    untilBlink_ -= dt;
    if (untilBlink_ <= 0)
        blink();

    bool fingerFree = world().input().touchCount() == 0 && !(eyes && eyes->moveEyes);
    if (!fingerFree)
    {
        endGlance();
        heldDown_ = true;
        return;
    }
    if (heldDown_)
    {
        heldDown_ = false;
        untilGlance_ = draw(glanceMin, glanceMax);
    }
    if (glance_ == Ahead)
    {
        untilGlance_ -= dt;
        if (untilGlance_ <= 0)
            startGlance();
    }
    else if (glancer && glancer->currentState() != kAhead)
        glanceUnderway_ = true;
    else if (glanceUnderway_)
    {
        glance_ = Ahead;
        glanceUnderway_ = false;
        untilGlance_ = draw(glanceMin, glanceMax);
    }
}

void IdleLife::onEnable()
{
    if (blinker)
        blinker->setEnabled(true);
    if (glancer)
        glancer->setEnabled(true);
}

void IdleLife::onDisable()
{
    if (started_ && glance_ != Ahead && eyes)
        eyes->transform().setLocalPosition(eyesRest_);
    endGlance();
    if (blinker)
        blinker->setEnabled(false);
    if (glancer)
        glancer->setEnabled(false);
    if (lids)
        lids->setActive(false);
}

bool IdleLife::eyesShut() const
{
    return lids && lids->activeSelf();
}

float IdleLife::breath() const
{
    return body ? body->transform().localPosition().y - bodyRest_ : 0.0f;
}

void IdleLife::blink()
{
    untilBlink_ = draw(blinkMin, blinkMax);
    if (!blinker)
        return;
    blinker->setTrigger("blink");
    ++blinks_;
}

void IdleLife::startGlance()
{
    if (!glancer)
    {
        untilGlance_ = draw(glanceMin, glanceMax);
        return;
    }
    glance_ = static_cast<Glance>(random_.range(Left, UpRight + 1));
    glanceUnderway_ = false;
    glancer->setBool("glancing", true);
    glancer->setTrigger(kLookTriggers[static_cast<size_t>(glance_)]);
}

void IdleLife::endGlance()
{
    if (glance_ == Ahead)
        return;
    if (glancer)
    {
        glancer->resetTrigger(kLookTriggers[static_cast<size_t>(glance_)]);
        glancer->setBool("glancing", false);
    }
    glance_ = Ahead;
    glanceUnderway_ = false;
}

float IdleLife::draw(float lo, float hi)
{
    lo = std::max(lo, kShortestWait);
    hi = std::max(hi, lo);
    int ms =
        random_.range(static_cast<int>(std::lround(lo * 1000)), static_cast<int>(std::lround(hi * 1000)) + 1);
    return static_cast<float>(ms) / 1000.0f;
}
