// One mode acts per frame: the first flag set in the order of the fields. Turning is about the object's
// own z axis; shrinking and growing change all three components of the local scale. The fading modes
// give the sprite (or, for mode 9, the UI image) the current alphaColor and keep its colour.
#include "Scripts/ObjectAnimations.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiImage.h"

void ObjectAnimations::describe(engine::TypeBuilder<ObjectAnimations>& type)
{
    type.field("objectSwing", &ObjectAnimations::objectSwing)
        .field("forward", &ObjectAnimations::forward)
        .field("angle", &ObjectAnimations::angle)
        .field("constant", &ObjectAnimations::constant)
        .field("changeAlpha", &ObjectAnimations::changeAlpha)
        .property("alphaColor", [](const ObjectAnimations& c) { return engine::Value(c.alphaColor_); })
        .field("turn_smaller", &ObjectAnimations::turn_smaller)
        .field("turnSmallerScalar", &ObjectAnimations::turnSmallerScalar)
        .field("turn", &ObjectAnimations::turn)
        .field("turnSpeedScalar", &ObjectAnimations::turnSpeedScalar)
        .field("smaller", &ObjectAnimations::smaller)
        .field("smallerSpeedScalar", &ObjectAnimations::smallerSpeedScalar)
        .field("smallerSize", &ObjectAnimations::smallerSize)
        .field("bigger", &ObjectAnimations::bigger)
        .field("biggerSpeedScalar", &ObjectAnimations::biggerSpeedScalar)
        .field("smaller_changeAlpha", &ObjectAnimations::smaller_changeAlpha)
        .field("smallerChangeAlphaScalar", &ObjectAnimations::smallerChangeAlphaScalar)
        .field("bigger_changeAlpha", &ObjectAnimations::bigger_changeAlpha)
        .field("biggerChangeAlphaScalar", &ObjectAnimations::biggerChangeAlphaScalar)
        .field("turn_smaller_changeAlpha", &ObjectAnimations::turn_smaller_changeAlpha)
        .field("turnSmallerChangeAlphaScalar", &ObjectAnimations::turnSmallerChangeAlphaScalar);
}

void ObjectAnimations::SetPivot(engine::RectTransform* rect, engine::Vec2 pivot)
{
    if (!rect)
        return;
    rect->setPivot(pivot);
    engine::Vec3 position = rect->transform().position();
    rect->transform().setPosition({position.x + 4.485f, position.y - 4.485f, 0});
}

void ObjectAnimations::start()
{
    forward = true;
    // The fade starts from the UI image's own alpha; without an image it stays at 0, from which
    // mode 8 fades in.
    if (auto* image = gameObject().getComponent<engine::UiImage>())
        alphaColor_ = image->color.a;
    // A quaternion component, not degrees: 30 degrees about z alone gives sin(15°), about 0.26.
    // swing compares against the same component.
    angle = transform().rotation().z;
    // The sine of half an angle rises up to 180 degrees and falls beyond, hence the change of
    // sign: a start at 10 degrees gives 1, at 350 degrees -1.
    constant = transform().localEulerAngles().z > 180 ? -1 : 1;
}

void ObjectAnimations::turnBy(float degrees)
{
    transform().rotateSelf({0, 0, degrees});
}

void ObjectAnimations::resize(float delta)
{
    // Adding the same amount to each axis keeps the differences between the axes, not their
    // proportions.
    transform().setLocalScale(transform().localScale() + engine::Vec3{delta, delta, delta});
}

void ObjectAnimations::growTowardsOne(float step)
{
    // x alone is tested, but all three axes are set. From 0.99 with a step of 0.02 the scale lands
    // on 1 exactly instead of overshooting, and further calls leave it there.
    if (transform().localScale().x + step >= 1)
        transform().setLocalScale({1, 1, 1});
    else
        resize(step);
}

void ObjectAnimations::showSpriteAlpha()
{
    if (auto* renderer = gameObject().getComponent<engine::SpriteRenderer>())
        renderer->color = renderer->color.withAlpha(alphaColor_);
    else
        reportMissing("SpriteRenderer");
}

void ObjectAnimations::reportMissing(const char* what)
{
    // The modes come here every frame, so the flag holds the log to one line. It is shared by both
    // kinds of component: the first one found missing is the one named.
    if (reportedMissing_)
        return;
    reportedMissing_ = true;
    engine::log::error(std::string("ObjectAnimations: '") + gameObject().path() + "' has no " + what);
}

void ObjectAnimations::update()
{
    // Read before any mode acts, so the limits below are tested against the scale the last frame
    // left.
    float scaleX = transform().localScale().x;
    if (objectSwing)
        swing();
    else if (changeAlpha)
    {
        if (alphaColor_ >= 0)
        {
            alphaColor_ -= world().deltaTime();
            showSpriteAlpha();
        }
    }
    else if (turn_smaller)
    {
        turnBy(5);
        // At 0.02 per frame a scale of 1 lasts about 50 frames; the object goes in the frame that
        // finds x below 0.
        if (scaleX >= 0)
            resize(-turnSmallerScalar);
        else
            world().destroy(&gameObject());
    }
    else if (turn)
        turnBy(turnSpeedScalar);
    else if (smaller)
    {
        // The test against 0 ends the mode even when smallerSize is negative. With the defaults, a
        // scale of 1 takes about 25 steps to reach 0.5.
        if (scaleX < smallerSize || scaleX < 0)
            world().destroy(&gameObject());
        else
            resize(-smallerSpeedScalar);
    }
    else if (bigger)
        growTowardsOne(biggerSpeedScalar);
    else if (smaller_changeAlpha)
    {
        // Whichever limit is met first ends the mode. If scale and alpha both start at 1 and lose
        // 0.02 a frame, the scale reaches 0.2 after about 40 frames, before the alpha runs out.
        if (alphaColor_ < 0 || scaleX < 0.2f)
            world().destroy(&gameObject());
        else
        {
            alphaColor_ -= smallerChangeAlphaScalar;
            showSpriteAlpha();
            resize(-smallerChangeAlphaScalar);
        }
    }
    else if (bigger_changeAlpha)
    {
        // growTowardsOne stops at 1, so the scale test catches objects that were larger from the
        // start; for the others the alpha ends the mode.
        if (alphaColor_ > 1 || scaleX > 1)
            return;
        alphaColor_ += biggerChangeAlphaScalar;
        showSpriteAlpha();
        growTowardsOne(biggerChangeAlphaScalar);
    }
    else if (turn_smaller_changeAlpha)
        spinAway();
}

void ObjectAnimations::swing()
{
    // The limits are in quaternion units: 0.025 is about 2.9 degrees near an upright start. The
    // frame that finds the limit passed turns nothing and just reverses the direction, at 7.5
    // degrees per second either way.
    float q = transform().rotation().z;
    float step = static_cast<float>(constant) * 7.5f * world().deltaTime();
    if (forward)
    {
        if (q <= angle + 0.025f)
            turnBy(step);
        else
            forward = false;
    }
    else
    {
        if (q >= angle - 0.025f)
            turnBy(-step);
        else
            forward = true;
    }
}

void ObjectAnimations::spinAway()
{
    auto* rect = gameObject().getComponent<engine::RectTransform>();
    // SetPivot also shifts the position, so it must run once: afterwards the pivot equals the
    // centre and this test fails. Without the test the object would drift every frame.
    if (rect && !(rect->pivot() == engine::Vec2{0.5f, 0.5f}))
        SetPivot(rect, {0.5f, 0.5f});
    turnBy(10);
    auto* image = gameObject().getComponent<engine::UiImage>();
    if (transform().localScale().x < 0 || alphaColor_ < 0)
    {
        // Clearing the flag stops the mode. The object itself is kept and its image switched off,
        // which matters because OpenScene runs this mode on its own object.
        turn_smaller_changeAlpha = false;
        if (image)
            image->setEnabled(false);
        else
            reportMissing("Image");
        return;
    }
    alphaColor_ -= turnSmallerChangeAlphaScalar;
    if (image)
        image->color = image->color.withAlpha(alphaColor_);
    else
        reportMissing("Image");
    resize(-turnSmallerChangeAlphaScalar);
}
