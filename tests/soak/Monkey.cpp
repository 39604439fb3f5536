// Gestures are lists of pointer events timed in frames from now; several may run at once. Every finger
// that goes down comes up again (or is cancelled) within its gesture, so a rest always ends with the
// screen untouched. Game and device actions are made the way the scene's controls and the device make
// them: a scene change is a tap on a control bound to the scene flow, a photo request is the camera
// control's operation, permission and camera changes go through the headless services.
#include "Monkey.h"

#include "Scripts/SampleButton.h"
#include "Scripts/TakePhoto.h"
#include "app/App.h"
#include "engine/core/World.h"
#include "engine/headless/HeadlessCamera.h"
#include "engine/headless/HeadlessPermissions.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/services/DeviceCamera.h"
#include "engine/services/Permissions.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cstdio>

namespace soak
{

using engine::PointerInput;
using engine::Vec2;

namespace
{

// Turns seconds into frames: the long rest of 21 to 26 s is 1260 to 1560 frames.
constexpr int kFrameRate = 60;

// Gathers the renderers that are on and have a sprite, in the object and below it. An inactive
// object ends its branch, since its children are inactive with it.
void collectSprites(engine::GameObject& object, std::vector<engine::SpriteRenderer*>& found)
{
    if (!object.activeInHierarchy())
        return;
    if (auto* sprite = object.getComponent<engine::SpriteRenderer>();
        sprite && sprite->enabled() && sprite->sprite)
        found.push_back(sprite);
    for (int i = 0; i < object.childCount(); ++i)
        collectSprites(*object.child(i), found);
}

// Takes at most one component per object, and only if both the object and the component are on.
template <class T> std::vector<T*> activeComponents(const engine::World& world)
{
    std::vector<T*> found;
    world.visit(
        [&](engine::GameObject& object)
        {
            if (!object.activeInHierarchy())
                return;
            if (T* component = object.getComponent<T>(); component && component->enabled())
                found.push_back(component);
        });
    return found;
}

} // namespace

Monkey::Monkey(engine::World& world, std::uint64_t seed) : world_(world), random_(seed) {}

// Gives 0 to n - 1. For n of 1 or less it returns 0 without drawing, so callers may pass an empty
// range and there is no division by zero. The plain modulo avoids the standard distributions,
// whose results differ between libraries.
int Monkey::chance(int n)
{
    return n <= 1 ? 0 : static_cast<int>(random_() % static_cast<std::uint64_t>(n));
}

// Draws one of 100000 even steps from lo, short of hi: for -3 to 3, a draw of 50000 gives 0.
float Monkey::uniform(float lo, float hi)
{
    return lo + (hi - lo) * static_cast<float>(random_() % 100000) / 100000.0f;
}

// To be called once before each frame: it may plan a new action, then hands over the steps that
// are due. Planning comes first, so a gesture without delay goes down in this same call.
void Monkey::beforeFrame()
{
    ++frame_;
    // With steps still pending, a new action starts on only about one frame in 30; this is how
    // gestures come to overlap.
    if (frame_ >= restUntil_ && (pending_.empty() || chance(30) == 0))
        startSomething();
    // The sort must be stable: steps for the same frame keep the order they were added in, so one
    // finger's steps cannot swap places.
    std::stable_sort(pending_.begin(), pending_.end(),
                     [](const Step& a, const Step& b) { return a.frame < b.frame; });
    size_t due = 0;
    // After the sort the due steps are at the front, so the loop stops at the first later one.
    while (due < pending_.size() && pending_[due].frame <= frame_)
    {
        const PointerInput& input = pending_[due].input;
        world_.input().push(input);
        ++events_;
        // Uses the world's frame count, not frame_, so it can be compared with other times taken
        // from the world.
        lastTouchFrame_ = world_.frameCount();
        // down_ holds the fingers now on the screen; newFinger relies on it to avoid giving one of
        // them to a second gesture. Moves leave it unchanged.
        if (input.kind == PointerInput::Kind::Down)
            down_.push_back(input.fingerId);
        else if (input.kind == PointerInput::Kind::Up || input.kind == PointerInput::Kind::Cancel)
            std::erase(down_, input.fingerId);
        ++due;
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<long>(due));
}

void Monkey::startSomething()
{
    // The limits add up, so each share is the step between two of them: 20 in 100 for a tap, 11
    // for a press, 16 for a dressing drag. Rolls from 83 up rest; about one rest in 300 is a long
    // one, and a fifth of the others last one to two seconds.
    const int roll = chance(100);
    if (roll < 20)
        tap(target(), 0);
    else if (roll < 31)
        press(target(), 5 + chance(60), 0);
    else if (roll < 42)
        drag(target(), target(), chance(30), 2 + chance(40), 0);
    else if (roll < 58)
        dressingDrag();
    else if (roll < 66)
        manyFingers();
    else if (roll < 74)
        tapBurst();
    else if (roll < 76)
        sceneChange();
    else if (roll < 79)
        photoRequest();
    else if (roll < 81)
        permissionAnswer();
    else if (roll < 82)
        cameraChange();
    else if (roll < 83)
    {
        note("back key");
        engine::App::pressBack(world_);
        ++events_;
    }
    else if (chance(300) == 0)
        rest(21 * kFrameRate, 26 * kFrameRate);
    else if (chance(5) == 0)
        rest(kFrameRate, 2 * kFrameRate);
    else
        rest(1, 30);
    if (!pending_.empty())
    {
        // The latest pending step, whichever gesture it belongs to, is when the screen will be
        // free.
        const long last = std::max_element(pending_.begin(), pending_.end(),
                                           [](const Step& a, const Step& b) { return a.frame < b.frame; })
                              ->frame;
        // With 30 frames left this waits 1 to 42 frames, so the next action may fall inside the
        // gesture or shortly after it. The max keeps a longer rest already set from being cut
        // short.
        restUntil_ = std::max(restUntil_, frame_ + 1 + chance(static_cast<int>(last - frame_) + 12));
    }
}

void Monkey::note(const std::string& action)
{
    // Adds one because the frame about to run is not counted yet; the number then matches the one
    // seen after that frame.
    recent_.push_back("frame " + std::to_string(world_.frameCount() + 1) + ": " + action);
    // Only the latest 300 actions are kept, the oldest going first.
    if (recent_.size() > 300)
        recent_.pop_front();
}

void Monkey::rest(int minFrames, int maxFrames)
{
    // The + 1 makes maxFrames itself possible.
    restUntil_ = frame_ + minFrames + chance(maxFrames - minFrames + 1);
}

int Monkey::newFinger()
{
    // A finger is also taken while it has steps pending, since a delayed gesture may not have gone
    // down yet.
    auto busy = [&](int finger)
    {
        if (std::find(down_.begin(), down_.end(), finger) != down_.end())
            return true;
        return std::any_of(pending_.begin(), pending_.end(),
                           [&](const Step& step) { return step.input.fingerId == finger; });
    };
    for (int tries = 0; tries < 10; ++tries)
    {
        const int finger = nextFinger_;
        // Goes round 1 to 10: after 10 comes 10 % 10 + 1 = 1. Ids are thus reused late rather than
        // at once.
        nextFinger_ = nextFinger_ % 10 + 1;
        if (!busy(finger))
            return finger;
    }
    return 10 + chance(1000);
}

void Monkey::tap(Vec2 at, long delay)
{
    // Goes down on one frame and ends on the next.
    press(at, 1, delay);
}

void Monkey::press(Vec2 at, int holdFrames, long delay)
{
    // A drag with no moves, so taps and presses share its finger choice, timing and occasional
    // cancel.
    drag(at, at, holdFrames, 0, delay);
}

// Plans the whole gesture at once, from down to end, so no finger is left on the screen. With hold
// 5, 3 moves and no delay from frame F: down at F, moves at F+5, F+6 and F+7, end at F+8.
void Monkey::drag(Vec2 from, Vec2 to, int holdFrames, int moveFrames, long delay)
{
    const int finger = newFinger();
    const long start = frame_ + delay;
    pending_.push_back({start, {PointerInput::Kind::Down, finger, from, false}});
    // At least one frame passes after the down, so a hold of 0 does not put down and end on the
    // same frame.
    long at = start + std::max(holdFrames, 1);
    for (int i = 1; i <= moveFrames; ++i, ++at)
    {
        const float t = static_cast<float>(i) / static_cast<float>(moveFrames);
        Vec2 point = from + (to - from) * t;
        // Shakes each move by up to 3 pixels, as a real finger would; the end step below uses the
        // exact target.
        point = point + Vec2{uniform(-3, 3), uniform(-3, 3)};
        pending_.push_back({at, {PointerInput::Kind::Move, finger, point, false}});
    }
    // One gesture in 25 is cancelled, as when the system takes the touch away.
    const auto end = chance(25) == 0 ? PointerInput::Kind::Cancel : PointerInput::Kind::Up;
    pending_.push_back({at, {end, finger, to, false}});
    char text[160];
    std::snprintf(text, sizeof text,
                  "finger %d down at (%.0f, %.0f) +%ld, held %d, %d moves to (%.0f, %.0f), %s", finger,
                  from.x, from.y, delay, holdFrames, moveFrames, to.x, to.y,
                  end == PointerInput::Kind::Up ? "up" : "cancelled");
    note(text);
}

void Monkey::dressingDrag()
{
    // Starts on an item button, stays for 16 to 45 frames and then moves. Three in four end on the
    // character, the rest anywhere.
    const Vec2 from = buttonPoint(true);
    const Vec2 to = chance(4) == 0 ? anywhere() : characterPoint();
    drag(from, to, 16 + chance(30), 4 + chance(40), 0);
}

void Monkey::manyFingers()
{
    const int fingers = 2 + chance(2);
    // One in three is a pinch or spread around a point on the character; the rest are unrelated
    // presses and drags that start up to 5 frames apart.
    if (chance(3) == 0)
    {
        const Vec2 centre = characterPoint();
        const float spread = uniform(20, 200);
        const float change = uniform(-150, 150);
        const int frames = 5 + chance(40);
        for (int f = 0; f < fingers; ++f)
        {
            // Finger 0 is to the left of the centre, finger 1 to the right, and a third one up and
            // to the left.
            const Vec2 side{f % 2 == 0 ? -1.0f : 1.0f, f == 2 ? 1.0f : 0.0f};
            // The final distance stays at 5 or more, so fingers never cross the centre: a spread
            // of 100 with a change of -150 ends at 5, not -50.
            drag(centre + side * spread, centre + side * std::max(5.0f, spread + change), chance(5), frames,
                 chance(3));
        }
        return;
    }
    for (int f = 0; f < fingers; ++f)
    {
        if (chance(2) == 0)
            press(target(), 1 + chance(50), chance(6));
        else
            drag(target(), target(), chance(25), 2 + chance(30), chance(6));
    }
}

void Monkey::tapBurst()
{
    // One point serves the whole burst of 3 to 12 taps; picking anew each time would scatter them
    // over several buttons.
    const Vec2 at = buttonPoint(chance(2) == 0);
    long delay = 0;
    for (int taps = 3 + chance(10); taps > 0; --taps)
    {
        tap(at + Vec2{uniform(-2, 2), uniform(-2, 2)}, delay);
        // Taps start 2 to 4 frames apart and last one frame, so each finger is up before the next
        // goes down.
        delay += 2 + chance(3);
    }
}

void Monkey::sceneChange()
{
    std::vector<engine::RectTransform*> controls;
    world_.visit(
        [&](engine::GameObject& object)
        {
            auto* button = object.getComponent<engine::Button>();
            auto* rect = object.getComponent<engine::RectTransform>();
            if (!object.activeInHierarchy() || !button || !button->enabled() || !button->interactable ||
                !rect)
                return;
            // Looks for a click binding to OpenScene; the return after a match lists a control
            // once, however many such bindings it has.
            for (const engine::BoundCall* call : button->onClick.boundCalls())
                if (call->component == "OpenScene")
                {
                    controls.push_back(rect);
                    return;
                }
        });
    if (controls.empty())
        return;
    engine::RectTransform* control = controls[static_cast<size_t>(chance(static_cast<int>(controls.size())))];
    note("scene control " + control->gameObject().path());
    // A tap rather than a direct call, so the change passes through the same input path as a
    // player's touch.
    tap(engine::EventSystem::screenCenter(*control), 0);
}

void Monkey::photoRequest()
{
    std::vector<TakePhoto*> cameras = activeComponents<TakePhoto>(world_);
    if (cameras.empty())
        return;
    TakePhoto* camera = cameras[static_cast<size_t>(chance(static_cast<int>(cameras.size())))];
    note("camera control " + camera->gameObject().path());
    // A control with a rectangle is tapped; one without has no place in the interface to tap, so
    // its operation is called directly.
    if (auto* rect = camera->gameObject().getComponent<engine::RectTransform>())
        tap(engine::EventSystem::screenCenter(*rect), 0);
    else
        camera->OnSaveScreenshotPress();
}

void Monkey::permissionAnswer()
{
    ++events_;
    // The cast gives null when there is no service or it is another kind, and nothing is changed
    // then.
    auto* permissions = dynamic_cast<engine::HeadlessPermissions*>(world_.service<engine::Permissions>());
    if (!permissions)
        return;
    // 0 to 2 choose how later requests are answered; 3 and 4 set the permission itself, on or off
    // with equal chance.
    const int pick = chance(5);
    note("permission answer " + std::to_string(pick));
    switch (pick)
    {
    case 0:
        permissions->setMode(engine::HeadlessPermissions::Mode::Grant);
        break;
    case 1:
        permissions->setMode(engine::HeadlessPermissions::Mode::Deny);
        break;
    case 2:
        permissions->setMode(engine::HeadlessPermissions::Mode::Silent);
        break;
    default:
        permissions->setGranted(chance(2) == 0);
    }
}

void Monkey::cameraChange()
{
    ++events_;
    auto* camera = dynamic_cast<engine::HeadlessCamera*>(world_.service<engine::CameraDevice>());
    if (!camera)
        return;
    const int pick = chance(3);
    note("camera change " + std::to_string(pick));
    switch (pick)
    {
    case 0:
        camera->setNone();
        break;
    case 1:
        camera->setFrames("camera_frames");
        break;
    default:
        // A quarter turn each: 0, 90, 180 or 270 degrees.
        camera->setRotation(90 * chance(4));
    }
}

Vec2 Monkey::target()
{
    // Shares out of 100: 45 an item button, 20 another button, 15 the character, 20 anywhere.
    const int roll = chance(100);
    if (roll < 45)
        return buttonPoint(true);
    if (roll < 65)
        return buttonPoint(false);
    if (roll < 80)
        return characterPoint();
    return anywhere();
}

Vec2 Monkey::buttonPoint(bool itemButtonsOnly)
{
    std::vector<engine::RectTransform*> found;
    world_.visit(
        [&](engine::GameObject& object)
        {
            if (!object.activeInHierarchy())
                return;
            auto* button = object.getComponent<engine::Button>();
            auto* rect = object.getComponent<engine::RectTransform>();
            if (!button || !button->enabled() || !rect)
                return;
            // The flag divides the buttons in two: true takes only those with a SampleButton,
            // false only those without.
            if (itemButtonsOnly != (object.getComponent<SampleButton>() != nullptr))
                return;
            found.push_back(rect);
        });
    // With no item button it tries the others, and with none of those any point, so the call
    // repeats at most once.
    if (found.empty())
        return itemButtonsOnly ? buttonPoint(false) : anywhere();
    const Vec2 centre = engine::EventSystem::screenCenter(
        *found[static_cast<size_t>(chance(static_cast<int>(found.size())))]);
    // Up to 10 pixels off the centre, so small buttons are sometimes missed.
    return centre + Vec2{uniform(-10, 10), uniform(-10, 10)};
}

Vec2 Monkey::characterPoint()
{
    engine::GameObject* character = world_.find("ravlo");
    if (!character)
        character = world_.find("ravlo_mom");
    engine::Camera* camera = engine::Camera::main(world_);
    if (!character || !camera)
        return anywhere();
    std::vector<engine::SpriteRenderer*> sprites;
    collectSprites(*character, sprites);
    // With nothing visible to aim at, the object's own position is used.
    if (sprites.empty())
        return camera->worldToScreenPoint(character->transform().position()).xy();
    const engine::Bounds bounds =
        sprites[static_cast<size_t>(chance(static_cast<int>(sprites.size())))]->bounds();
    // Stays within the bounds of one randomly chosen sprite: a centre of 2 with an extent of 0.5
    // gives 1.5 to 2.5.
    const engine::Vec3 point{bounds.center.x + uniform(-1, 1) * bounds.extents.x,
                             bounds.center.y + uniform(-1, 1) * bounds.extents.y, bounds.center.z};
    return camera->worldToScreenPoint(point).xy();
}

Vec2 Monkey::anywhere()
{
    const engine::Screen& screen = world_.screen();
    // Reaches 5 pixels past each edge, so touches just outside the screen occur too.
    return {uniform(-5, static_cast<float>(screen.width) + 5),
            uniform(-5, static_cast<float>(screen.height) + 5)};
}

} // namespace soak
