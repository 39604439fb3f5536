// Design note: which object handles an event is found the way controls expect from a UI toolkit: an
// event climbs from the hit object through its parents and stops at the first object where a component
// handles it (its hook returns true; the default hooks of Component return false). Enter and exit go to every
// object of the hovered chain. The press remembers its chain (hit object and parents) as handles, so objects
// destroyed meanwhile drop out quietly.
#include "engine/ui/EventSystem.h"

#include "engine/core/Component.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ClipRect.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiImage.h"

#include <algorithm>

namespace engine
{

namespace
{
using Hook = bool (Component::*)(const PointerEvent&);

/// Delivers to every active and enabled component of an object; true when one of them handled it.
bool deliver(GameObject& object, Hook hook, const PointerEvent& event)
{
    // There is no early exit: the remaining components of the object hear the event even after one
    // has handled it. Only the climb to the parent depends on the result.
    bool handled = false;
    for (Component* component : object.components())
    {
        // Tested right before each hook, so a component switched off by an earlier hook of the
        // same event gets nothing.
        if (!component->isActiveAndEnabled())
            continue;
        if ((component->*hook)(event))
            handled = true;
    }
    return handled;
}

/// Delivers up a chain; returns the object that handled the event, or null.
GameObject* bubble(const std::vector<Ref<GameObject>>& chain, Hook hook, const PointerEvent& event)
{
    for (const Ref<GameObject>& link : chain)
        if (GameObject* object = link.get(); object && deliver(*object, hook, event))
            return object;
    return nullptr;
}

// Nearest object first: the front is the hit object and the back the top of its tree. Without a
// hit the chain is empty.
std::vector<Ref<GameObject>> chainOf(UiImage* hit)
{
    std::vector<Ref<GameObject>> chain;
    for (GameObject* at = hit ? &hit->gameObject() : nullptr; at; at = at->parent())
        chain.emplace_back(at);
    return chain;
}

bool contains(const std::vector<Ref<GameObject>>& chain, const GameObject* object)
{
    // The null test matters because a link whose object is gone also yields null and would
    // otherwise match.
    return object && std::any_of(chain.begin(), chain.end(),
                                 [&](const Ref<GameObject>& r) { return r.get() == object; });
}

bool catchesRaycasts(const UiImage& image)
{
    if (!image.enabled() || !image.raycastTarget || !image.gameObject().activeInHierarchy())
        return false;
    if (const Canvas* canvas = image.canvas(); canvas && !canvas->enabled())
        return false;
    return CanvasGroup::blocksRaycastsAt(image.gameObject());
}

// Without a main camera the screen point itself serves as the world point, so events still carry a
// position.
Vec3 worldPointOf(const World& world, Vec2 screen)
{
    const Camera* camera = Camera::main(world);
    return camera ? camera->screenToWorldPoint({screen.x, screen.y, 0}) : Vec3{screen.x, screen.y, 0};
}
} // namespace

// Compares the images under the point by draw order and returns the topmost that catches raycasts,
// or null. On equal order the one visited later wins: of orders 0, 3, 3 the third is returned.
UiImage* EventSystem::raycast(const World& world, Vec2 screenPoint)
{
    if (!Camera::main(world))
        return nullptr;
    Vec2 point = worldPointOf(world, screenPoint).xy();
    UiImage* best = nullptr;
    int bestOrder = 0;
    world.visitAwake(
        [&](GameObject& object)
        {
            for (int k = 0; UiImage* image = object.getComponent<UiImage>(k); ++k)
            {
                if (!image->enabled() || !image->raycastTarget)
                    continue;
                RectTransform* rect = image->rectTransform();
                if (!rect || !rect->containsWorldPoint(point))
                    continue;
                // clipAbove starts at the parent, so a clip does not cut an image on its own
                // object.
                if (std::optional<Rect> clip = ClipRect::clipAbove(object); clip && !clip->contains(point))
                    continue;
                int order = image->drawOrder();
                // The order is compared first, so the climb through the canvas groups is spent
                // only on images that would replace the best one.
                if ((!best || order >= bestOrder) && catchesRaycasts(*image))
                {
                    best = image;
                    bestOrder = order;
                }
            }
        });
    return best;
}

Vec2 EventSystem::screenCenter(const RectTransform& rect)
{
    const Camera* camera = Camera::main(rect.world());
    return camera ? camera->worldToScreenPoint(rect.worldCenter()).xy() : Vec2{};
}

// Forgets the press without delivering up, exit or end-drag to the objects of the scene. A finger
// still held is then ignored until the next pointerWentDown, because pressActive_ is false.
void EventSystem::onSceneUnload(World&)
{
    pressHit_.reset();
    pressChain_.clear();
    pressed_.reset();
    drag_.reset();
    hovered_.clear();
    pressActive_ = dragBegun_ = upSent_ = false;
}

void EventSystem::clickBackControl(World& world)
{
    GameObject* control = nullptr;
    int controlOrder = 0;
    world.visit(
        [&](GameObject& object)
        {
            if (object.tag() != "BackControl" || !object.activeInHierarchy())
                return;
            const Canvas* canvas = Canvas::of(object);
            int order = canvas ? canvas->sortingOrder : 0;
            // The highest canvas order wins; on a tie the first one visited stays, unlike in
            // raycast. Only this control is tried: if it has no Button or cannot react, nothing
            // below it is clicked instead.
            if (!control || order > controlOrder)
            {
                control = &object;
                controlOrder = order;
            }
        });
    if (Button* button = control ? control->getComponent<Button>() : nullptr)
        button->click();
}

// Handles one frame of input in a fixed order: wheel, back key, end of the old press, then a new
// press or a move. Hover is tracked only while a press is under way.
void EventSystem::run(World& world)
{
    // Canvases are placed before any raycast, so hits are tested against where the interface
    // stands for the current camera.
    world.visitAwake(
        [](GameObject& object)
        {
            if (Canvas* canvas = object.getComponent<Canvas>(); canvas && canvas->isActiveAndEnabled())
                canvas->followCamera();
        });
    wheel(world);

    const Input& input = world.input();
    if (input.backPressed())
        clickBackControl(world);
    Vec2 position = input.pointerPosition();
    PointerEvent event;
    // While a press lasts, its events keep the finger that began it, even if the input already
    // reports another.
    event.pointerId = pressActive_ ? pressFinger_ : input.pointerFinger();
    event.position = position;
    event.pressPosition = pressPosition_;
    event.delta = position - lastPosition_;
    event.worldPosition = worldPointOf(world, position);
    event.dragging = dragBegun_;

    UiImage* hit = raycast(world, position);
    pointerOverUi_ = hit != nullptr;
    std::vector<Ref<GameObject>> chain = chainOf(hit);

    // Another finger taking over ends the press just like lifting does. This comes before the new
    // press, so a lift and a touch within one frame still give a full release followed by a press.
    bool pressLost = pressActive_ && (!input.pointerHeld() || input.pointerFinger() != pressFinger_);
    if (pressLost)
    {
        release(event, chain);
        exitAll(event);
    }
    if (input.pointerWentDown())
    {
        event.pointerId = input.pointerFinger();
        // The last position may belong to an earlier touch elsewhere, and the difference would
        // look like a jump.
        event.delta = {};
        updateHover(chain, event);
        press(event, chain);
    }
    else if (pressActive_)
    {
        updateHover(chain, event);
        move(event);
    }
    lastPosition_ = position;
}

void EventSystem::press(PointerEvent& event, const std::vector<Ref<GameObject>>& chain)
{
    pressActive_ = true;
    pressFinger_ = event.pointerId;
    pressPosition_ = event.position;
    event.pressPosition = event.position;
    dragBegun_ = upSent_ = false;
    drag_.reset();
    // The nearest object that handles drags is picked at press time, but hears nothing until the
    // pointer passes the threshold.
    for (const Ref<GameObject>& link : chain)
    {
        auto components = link->components();
        if (std::any_of(components.begin(), components.end(),
                        [](const Component* c) { return c->isActiveAndEnabled() && c->handlesDrag(); }))
        {
            drag_ = link.get();
            break;
        }
    }
    pressChain_ = chain;
    pressHit_ = chain.empty() ? nullptr : chain.front().get();
    // Under a group that is not interactable nobody gets onPointerDown, yet drag_ stays set, so a
    // list can still be scrolled from a greyed-out control.
    bool interactable = !pressHit_ || CanvasGroup::interactableAt(*pressHit_);
    pressed_ = interactable ? bubble(chain, &Component::onPointerDown, event) : nullptr;
}

void EventSystem::move(PointerEvent& event)
{
    GameObject* target = drag_.get();
    // Measured from the press position, not from frame to frame, so a slow drag starts as well
    // once it has gone far enough.
    if (!dragBegun_ && target && (event.position - pressPosition_).length() > dragThreshold)
    {
        dragBegun_ = true;
        event.dragging = true;
        // The drag takes the press away from another object, which gets its up now; upSent_ keeps
        // release from sending a second one. When the drag target is itself the pressed object,
        // its up waits for the release.
        if (GameObject* pressed = pressed_.get(); pressed && pressed != target)
        {
            deliver(*pressed, &Component::onPointerUp, event);
            upSent_ = true;
        }
        deliver(*target, &Component::onBeginDrag, event);
    }
    // Also runs in the frame that begins the drag, with that frame's delta alone. With a threshold
    // of 10 and two moves of 6, the drag begins on the second and reports 6, not 12.
    if (dragBegun_ && target && event.delta != Vec2{})
        deliver(*target, &Component::onDrag, event);
}

// Delivers up, then a click if one is due, then the end of the drag. The press state is cleared
// last because these steps read it.
void EventSystem::release(PointerEvent& event, const std::vector<Ref<GameObject>>& releaseChain)
{
    GameObject* pressed = pressed_.get();
    if (pressed && !upSent_)
        deliver(*pressed, &Component::onPointerUp, event);
    // The groups are asked again, since one may have been switched off between press and release.
    bool clickable = !dragBegun_ && (!pressHit_ || CanvasGroup::interactableAt(*pressHit_));
    if (clickable && pressed)
    {
        // The release need not hit the same image: pressing a button's label and releasing on its
        // background still clicks, as the button is in both chains.
        if (contains(releaseChain, pressed))
            deliver(*pressed, &Component::onPointerClick, event);
    }
    else if (clickable)
    {
        // No object took the press, so the click climbs the pressed chain to the first object that
        // is also under the release and handles it.
        for (const Ref<GameObject>& link : pressChain_)
        {
            GameObject* object = link.get();
            if (object && contains(releaseChain, object) &&
                deliver(*object, &Component::onPointerClick, event))
                break;
        }
    }
    if (GameObject* target = drag_.get(); target && dragBegun_)
        deliver(*target, &Component::onEndDrag, event);

    pressActive_ = dragBegun_ = upSent_ = false;
    pressHit_.reset();
    pressChain_.clear();
    pressed_.reset();
    drag_.reset();
}

// Only the difference between the two chains is told, exits before enters. Going from A, B, C to
// D, B, C sends an exit to A and an enter to D, while B and C hear nothing.
void EventSystem::updateHover(const std::vector<Ref<GameObject>>& chain, const PointerEvent& event)
{
    std::vector<Ref<GameObject>> previous = std::move(hovered_);
    hovered_ = chain;
    for (const Ref<GameObject>& link : previous)
        if (GameObject* object = link.get(); object && !contains(chain, object))
            deliver(*object, &Component::onPointerExit, event);
    for (const Ref<GameObject>& link : chain)
        if (GameObject* object = link.get(); object && !contains(previous, object))
            deliver(*object, &Component::onPointerEnter, event);
}

void EventSystem::exitAll(const PointerEvent& event)
{
    std::vector<Ref<GameObject>> previous = std::move(hovered_);
    // A moved-from vector has no guaranteed contents, so it is emptied explicitly.
    hovered_.clear();
    for (const Ref<GameObject>& link : previous)
        if (GameObject* object = link.get())
            deliver(*object, &Component::onPointerExit, event);
}

void EventSystem::wheel(World& world)
{
    const Input& input = world.input();
    if (input.wheelDelta() == 0 || input.pinchEmulation)
        return;
    UiImage* hit = raycast(world, input.wheelPosition());
    // The nearest active ScrollRect above the hit image takes the whole step; one further out gets
    // nothing. Where no image catches the pointer, the wheel does nothing.
    for (GameObject* at = hit ? &hit->gameObject() : nullptr; at; at = at->parent())
        if (ScrollRect* scroll = at->getComponent<ScrollRect>(); scroll && scroll->isActiveAndEnabled())
        {
            scroll->scrollWheel(input.wheelDelta());
            return;
        }
}

} // namespace engine
