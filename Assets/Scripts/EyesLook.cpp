// The follow rule works in world coordinates and world Euler angles. The head and the back hair rest
// upright at z 180 (the rig draws them turned), so every limit below is measured around 180. The rest
// step eases component by component without wrapping angles, which is safe because the follow rule
// never lets the head or the hair leave 177..183.
#include "Scripts/EyesLook.h"

#include "Scripts/BoxAnimLeft.h"
#include "Scripts/BoxAnimRight.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"

namespace
{
constexpr engine::Vec3 kUpright{0, 0, 180};
// Degrees of tilt allowed on either side of 180, and also the divisor that turns the finger's
// world x into a limit.
constexpr float kTiltSpan = 3;

engine::Vec3 clampLength(engine::Vec3 v, float limit)
{
    // Comparing squares avoids a square root for short vectors and keeps a zero vector away from
    // the division below.
    if (v.sqrLength() <= limit * limit)
        return v;
    return v * (limit / v.length());
}

/// The head's z angle after a moved frame, from the finger's world x and the sideways turn g.
float tiltLimit(float z, float fingerX, float g)
{
    if (g == 0)
        return z;
    // The finger's place sets a limit and the sign of g picks which side of it z may lie on. With
    // fingerX 1.5 the limit is 180.5: z is held to 180..180.5 for g > 0 and to 180.5..183 for g <
    // 0. With fingerX -6 the limit is 178, giving 177..178 and 178..180. Beyond 9 units either way
    // the limit stays at 183 or 177.
    float s = fingerX / kTiltSpan;
    if (fingerX >= 0)
    {
        float limit = 180 + engine::clampf(s, 0, kTiltSpan);
        return g > 0 ? engine::clampf(z, 180, limit) : engine::clampf(z, limit, 180 + kTiltSpan);
    }
    float limit = 180 + engine::clampf(s, -kTiltSpan, 0);
    return g > 0 ? engine::clampf(z, 180 - kTiltSpan, limit) : engine::clampf(z, limit, 180);
}
} // namespace

void EyesLook::describe(engine::TypeBuilder<EyesLook>& type)
{
    type.field("firstTime", &EyesLook::firstTime)
        .field("animLeft", &EyesLook::animLeft)
        .field("animRight", &EyesLook::animRight)
        .field("reference", &EyesLook::reference)
        .field("head", &EyesLook::head)
        .field("hairBack", &EyesLook::hairBack)
        .field("factor", &EyesLook::factor)
        .field("limitX", &EyesLook::limitX)
        .field("limitY", &EyesLook::limitY)
        .field("moveEyes", &EyesLook::moveEyes)
        .property("center",
                  [](const EyesLook& eyes) { return engine::Codec<engine::Vec3>::write(eyes.center_); })
        .operation("MoveEyes", &EyesLook::MoveEyes);
}

void EyesLook::start()
{
    // Read before any follow step moves the pupils; both rest() and follow() measure from it.
    center_ = transform().position();
    moveEyes = false;
    firstTime = false;
}

void EyesLook::MoveEyes(bool status)
{
    moveEyes = status;
}

void EyesLook::update()
{
    // rest() and follow() use head without testing it, so a missing head stops the pupils as well.
    // The flag keeps this from being logged every frame.
    if (!head)
    {
        if (!reportedMissing_)
            engine::log::error("EyesLook: '" + gameObject().path() + "' has no head set");
        reportedMissing_ = true;
        return;
    }
    const engine::Input& input = world().input();
    if (input.touchCount() == 0 || !moveEyes)
        rest();
    else
        follow(input.touch(0));
}

void EyesLook::rest()
{
    // The clamp stops a long frame from overshooting: from 0.1 s upward t is 1 and everything
    // lands on its rest value at once.
    float t = engine::clamp01(world().deltaTime() * 10);
    engine::Vec3 p = transform().position();
    transform().setPosition(p + (center_ - p) * t);

    engine::Vec3 a = head->transform().eulerAngles();
    engine::Vec3 headAngles = a + (kUpright - a) * t;
    head->transform().setEulerAngles(headAngles);
    // The hair takes the head's new angles, not its own, and eases them once more. With the head
    // at 183 and t 0.5, the head goes to 181.5 and the hair to 180.75.
    if (hairBack)
        hairBack->transform().setEulerAngles(headAngles + (kUpright - headAngles) * t);
}

void EyesLook::follow(const engine::Touch& touch)
{
    engine::Camera* camera = engine::Camera::main(world());
    if (!camera || !reference)
    {
        if (!reportedMissing_)
            engine::log::error(std::string("EyesLook: no ") + (camera ? "reference set" : "main camera"));
        reportedMissing_ = true;
        return;
    }
    engine::Vec3 w = camera->screenToWorldPoint({touch.position.x, touch.position.y, 0});
    engine::Vec3 r = reference->transform().position();
    // The z part counts toward the length, so it shortens the sideways offset after clamping. With
    // the reference at the origin, factor 0.25 and the finger at (2, 0), v is (0.5, 0, -0.5) and a
    // limit of 0.08 gives ox of about 0.057.
    engine::Vec3 v = engine::Vec3{w.x - r.x, w.y - r.y, -2 - r.z} * factor;
    float ox = clampLength(v, limitX).x;
    float oy = clampLength(v, limitY).y;
    // Set from the rest position rather than the current one, so offsets never add up over frames.
    transform().setPosition({center_.x + ox, center_.y + oy, center_.z - 2});

    if (touch.phase == engine::TouchPhase::Moved)
    {
        // A sideways move of 100 touch units in one frame turns the head by one degree.
        float g = touch.deltaPosition.x / 100;
        engine::Transform& headPlace = head->transform();
        headPlace.rotateSelf({0, 0, g});
        float z = headPlace.eulerAngles().z;
        float limited = tiltLimit(z, w.x, g);
        // A purely vertical move leaves the head's angles untouched.
        if (g != 0)
            headPlace.setEulerAngles({0, 0, limited});
        if (hairBack)
        {
            engine::Transform& hair = hairBack->transform();
            hair.rotateSelf({0, 0, -touch.deltaPosition.x / 100});
            hair.setEulerAngles(
                {0, 0, engine::clampf(hair.eulerAngles().z, 180 - kTiltSpan, 180 + kTiltSpan)});
        }
    }
    else if (touch.phase == engine::TouchPhase::Stationary && !firstTime)
    {
        // The first stationary touch uses up the chance even when neither box has headPos set.
        firstTime = true;
        if ((animLeft && animLeft->headPos) || (animRight && animRight->headPos))
        {
            if (animLeft)
                animLeft->headPos = false;
            if (animRight)
                animRight->headPos = false;
            // A finger at exactly x 0 has no side, so the head keeps its angle although the flags
            // are cleared.
            if (w.x < 0)
                head->transform().setEulerAngles({0, 0, 180 - kTiltSpan});
            else if (w.x > 0)
                head->transform().setEulerAngles({0, 0, 180 + kTiltSpan});
        }
    }
}
