/*
 * Watches the outfit once a frame and celebrates when it turns into a different whole one. The
 * late update asks for the garments as text, compares them with the text remembered from the
 * previous successful look, and then advances any jump. A look that fails leaves the remembered
 * text alone, so an unsettled moment does not count as a change. The cheer itself starts the jump
 * clock, the spoken line and the burst together; the jump then plays out over the following
 * frames.
 */
#include "Scripts/OutfitCheer.h"

#include "Scripts/BoxAnimLeft.h"
#include "Scripts/BoxAnimRight.h"
#include "Scripts/GamePreferences.h"
#include "Scripts/Outfit.h"
#include "Scripts/OutfitButtons.h"
#include "Scripts/Sparkle.h"
#include "Scripts/Voice.h"
#include "engine/core/World.h"

#include <cmath>
#include <numbers>

namespace
{
/// The burst: drawn over her whole figure but under an item in the finger.
constexpr int kStarOrder = 14;
constexpr float kStarSpeed = 4.2f;
/// The ring the stars start on, in world units around the burst's centre.
constexpr float kStarRing = 0.6f;
constexpr float kStarSpin = 200;
constexpr float kStarSeconds = 1.0f;
constexpr float kStarSize = 0.8f;
} // namespace

void OutfitCheer::describe(engine::TypeBuilder<OutfitCheer>& type)
{
    type.field("star", &OutfitCheer::star)
        .field("stars", &OutfitCheer::stars)
        .field("burstFrom", &OutfitCheer::burstFrom)
        .field("jumpHeight", &OutfitCheer::jumpHeight)
        .field("jumpSeconds", &OutfitCheer::jumpSeconds)
        .property("whole", [](const OutfitCheer& cheer) { return engine::Value(cheer.whole()); })
        .property("cheers", [](const OutfitCheer& cheer) { return engine::Value(cheer.cheers()); })
        .property("jumping", [](const OutfitCheer& cheer) { return engine::Value(cheer.jumping()); })
        .operation("cheer", &OutfitCheer::cheer);
}

bool OutfitCheer::look(std::string& garments) const
{
    auto* left = gameObject().getComponent<BoxAnimLeft>();
    auto* right = gameObject().getComponent<BoxAnimRight>();
    if (!left || !right || !left->ready() || !right->ready() || !left->isActiveAndEnabled() ||
        !right->isActiveAndEnabled() || left->pullObject != 0 || right->pullObject != 0)
        return false;
    // Without such a component in the room, or with it switched off, the look goes ahead.
    if (const OutfitButtons* buttons = surprises_.get();
        buttons && buttons->isActiveAndEnabled() && buttons->dressing())
        return false; // a surprise outfit is one change, looked at once it is all on
    const Outfit* outfit = left->wornOutfit();
    if (!outfit)
        return false;
    // An outfit that is not whole gives an empty text but still counts as a successful look; that
    // is how losing a garment is noticed.
    garments = wholeOutfit(*outfit);
    return true;
}

void OutfitCheer::start()
{
    world().visit(
        [this](engine::GameObject& object)
        {
            // The first component found is kept; later objects do not replace it.
            if (!surprises_)
                surprises_ = object.getComponent<OutfitButtons>();
        });
}

void OutfitCheer::lateUpdate()
{
    std::string garments;
    bool dressing = look(garments);
    // The first successful look just sets the starting point, so an outfit already on at that time
    // brings no cheer.
    if (dressing && !seen_)
    {
        seen_ = true;
        last_ = garments;
    }
    else if (dressing && garments != last_)
    {
        // Stored even when empty, so taking the shoes off and putting the same ones back on cheers
        // again.
        last_ = garments;
        if (!garments.empty())
            cheer();
    }
    hop();
}

void OutfitCheer::onDisable()
{
    jumpSince_ = -1;
    lift_ = 0;
}

void OutfitCheer::cheer()
{
    ++cheers_;
    // lift_ is deliberately not reset here: a cheer in mid-jump restarts the clock, and the next
    // hop subtracts the height still applied, so her resting place does not creep upwards.
    jumpSince_ = world().time();
    bool mother = prefs::get(world(), prefs::kPlayer, 0) != 0;
    startRoutine(speak(world(), engine::Ref<engine::GameObject>(&gameObject()), mother ? "mouthMom" : "mouth",
                       mother ? Sound::MotherOutfit : Sound::ChildOutfit));
    burst();
}

void OutfitCheer::burst()
{
    constexpr float pi = std::numbers::pi_v<float>;
    engine::Vec3 from = transform().transformPoint(burstFrom);
    for (int i = 0; i < stars; ++i)
    {
        // Spreads the stars evenly around the circle, a quarter step off the axis: with 8 stars
        // they stand 45 degrees apart, the first at 11.25. With stars at 0 the loop never runs, so
        // nothing is divided by zero.
        float angle = 2 * pi * (static_cast<float>(i) + 0.25f) / static_cast<float>(stars);
        engine::Vec3 outwards{std::cos(angle), std::sin(angle), 0};
        Sparkle* spark = Sparkle::spawn(world(), "CheerStar", star, from + outwards * kStarRing, kStarOrder);
        if (!spark)
            return;
        spark->velocity = outwards * kStarSpeed;
        // Neighbouring stars turn in opposite directions.
        spark->spin = i % 2 ? kStarSpin : -kStarSpin;
        spark->lifetime = kStarSeconds;
        spark->fullSize = kStarSize;
    }
}

void OutfitCheer::hop()
{
    if (!jumping())
        return;
    auto* left = gameObject().getComponent<BoxAnimLeft>();
    // Share of the jump that has passed; a length of zero or less counts as finished and avoids
    // the division.
    float done = jumpSeconds > 0 ? static_cast<float>(world().time() - jumpSince_) / jumpSeconds : 1;
    if (!left || !left->isActiveAndEnabled())
    {
        jumpSince_ = -1;
        lift_ = 0;
        return;
    }
    // Half a sine wave: 0 at the start, the full jumpHeight halfway (0.3 after 0.225 of 0.45
    // seconds), and exactly 0 once the time is up.
    float lift = done >= 1 ? 0 : jumpHeight * std::sin(done * std::numbers::pi_v<float>);
    engine::Vec3 position = transform().localPosition();
    // Applies only the difference from the last frame's lift, so movement given to her by other
    // code during the jump is kept. The final frame, with lift 0, takes back what is left.
    transform().setLocalPosition({position.x, position.y + lift - lift_, position.z});
    lift_ = lift;
    if (done >= 1)
        jumpSince_ = -1;
}
