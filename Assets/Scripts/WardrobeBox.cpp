// The wardrobe's dressing logic, shared by both boxes.
//
// A box is driven by two numbers: pullObject (the item under the finger, 0 for none) and objectStatus
// (0: taken from the panel, 1: taken off the body). Button callbacks and the frame loop's area tap
// start a move through wearClothes; the frame loop then runs dragClothes or dropClothes once per frame
// until the item has settled on its body area or faded away. Where an item is, is shown only by its
// icon (enabled: in the panel) and its body area's renderer (enabled: worn).
//
// Everything is looked up by name at the moment of use. A missing object that the scene is expected
// to hold is logged and the step skipped. Ids are checked against the item list before use, so a
// stray id never reads outside it, and a box whose set-up failed does nothing at all.
#include "Scripts/WardrobeBox.h"

#include "Scripts/AudioController.h"
#include "Scripts/BoxAnimLeft.h"
#include "Scripts/BoxAnimRight.h"
#include "Scripts/EyesLook.h"
#include "Scripts/GamePreferences.h"
#include "Scripts/ItemList.h"
#include "Scripts/LongPressEventTrigger.h"
#include "Scripts/SampleButton.h"
#include "Scripts/TalkScript.h"
#include "engine/animation/Animation.h"
#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiImage.h"

#include <cmath>
#include <optional>

using engine::GameObject;
using engine::SpriteRenderer;
using engine::UiImage;
using engine::Vec3;

namespace
{

constexpr Sound kPickUpSound = Sound::Pop;
constexpr float kArrival = 0.01f;
constexpr float kFadeStep = 0.05f;
constexpr int kDragOrder = 15;
constexpr const char* kUzun = "uzun";
constexpr const char* kUst = "ust";
constexpr const char* kAlt = "alt";

void fault(const std::string& text)
{
    engine::log::error("wardrobe: " + text);
}

GameObject* findOrFault(engine::World& world, const std::string& name)
{
    GameObject* object = world.find(name);
    if (!object)
        fault("no object named '" + name + "'");
    return object;
}

GameObject* childOrFault(GameObject* object, int index)
{
    if (!object)
        return nullptr;
    GameObject* kid = object->child(index);
    if (!kid)
        fault("'" + object->name() + "' has no child " + std::to_string(index));
    return kid;
}

bool isPlaying(const engine::Ref<engine::Animation>& anim)
{
    return anim && anim->isPlaying();
}

bool isPlaying(GameObject* object)
{
    auto* anim = object ? object->getComponent<engine::Animation>() : nullptr;
    return anim && anim->isPlaying();
}

void setAlpha(UiImage& image, float alpha)
{
    image.color = image.color.withAlpha(alpha);
}

void setAlpha(SpriteRenderer& renderer, float alpha)
{
    renderer.color = renderer.color.withAlpha(alpha);
}

bool shownInPanel(const UiImage* icon)
{
    return icon && icon->isActiveAndEnabled();
}

engine::Camera* mainCamera(engine::World& world)
{
    engine::Camera* camera = engine::Camera::main(world);
    if (!camera)
        fault("no main camera");
    return camera;
}

void setEyesFollow(engine::World& world, bool follow)
{
    GameObject* eyes = findOrFault(world, "eyes");
    auto* look = eyes ? eyes->getComponent<EyesLook>() : nullptr;
    if (look)
        look->moveEyes = follow;
    else if (eyes)
        fault("'eyes' has no EyesLook");
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Lookups

template <class Box> auto* WardrobeBox<Box>::twin() const
{
    auto* other = gameObject().template getComponent<typename Box::Twin>();
    if (!other)
        fault("'" + gameObject().name() + "' has no twin box");
    return other;
}

template <class Box> const Item* WardrobeBox<Box>::itemWithId(int id) const
{
    const auto& items = self().itemList;
    if (id < 1 || id > static_cast<int>(items.size()))
        return nullptr;
    return &items[static_cast<size_t>(id - 1)];
}

template <class Box> std::string WardrobeBox<Box>::buttonName(int id) const
{
    return Box::kSide.buttonPrefix + std::to_string(id);
}

template <class Box> std::string WardrobeBox<Box>::objectName(int id) const
{
    return Box::kSide.objectPrefix + std::to_string(id);
}

template <class Box> UiImage* WardrobeBox<Box>::iconOfButton(GameObject* button)
{
    GameObject* holder = childOrFault(button, 0);
    UiImage* icon = holder ? holder->getComponent<UiImage>() : nullptr;
    if (holder && !icon)
        fault("item button '" + button->name() + "' has no icon image on child 0");
    return icon;
}

template <class Box> UiImage* WardrobeBox<Box>::iconOfItem(int id) const
{
    return iconOfButton(findOrFault(world(), buttonName(id)));
}

template <class Box> SpriteRenderer* WardrobeBox<Box>::areaRenderer(const std::string& group) const
{
    GameObject* area = findOrFault(world(), group);
    SpriteRenderer* renderer = area ? area->getComponent<SpriteRenderer>() : nullptr;
    if (area && !renderer)
        fault("body area '" + group + "' has no sprite renderer");
    return renderer;
}

template <class Box> SpriteRenderer* WardrobeBox<Box>::baseRenderer(const std::string& group) const
{
    GameObject* area = findOrFault(world(), group);
    GameObject* base = area ? area->child(0) : nullptr;
    return base ? base->getComponent<SpriteRenderer>() : nullptr;
}

template <class Box> std::string WardrobeBox<Box>::entryGroup(size_t index) const
{
    const auto& areas = self().areaItemList;
    if (index >= areas.size())
    {
        fault("'" + gameObject().name() + "' has no area entry " + std::to_string(index));
        return {};
    }
    return areas[index].group;
}

template <class Box> int WardrobeBox<Box>::entryIndex(const std::string& group) const
{
    const auto& areas = self().areaItemList;
    for (size_t i = 0; i < areas.size(); ++i)
        if (areas[i].group == group)
            return static_cast<int>(i);
    return -1;
}

template <class Box> void WardrobeBox<Box>::setScrolling(const char* panel, bool enabled) const
{
    GameObject* view = childOrFault(findOrFault(world(), panel), 1);
    auto* scroll = view ? view->getComponent<engine::ScrollRect>() : nullptr;
    if (view && !scroll)
        fault("'" + std::string(panel) + "' child 1 has no scroll view");
    if (scroll)
        scroll->setEnabled(enabled);
}

template <class Box> void WardrobeBox<Box>::raiseScore()
{
    if (auto* right = gameObject().template getComponent<BoxAnimRight>())
        ++right->lastScore;
}

template <class Box> void WardrobeBox<Box>::setEyes(bool follow)
{
    setEyesFollow(world(), follow);
}

// ---------------------------------------------------------------------------------------------------
// Set-up and the item panel

template <class Box> const char* WardrobeBox<Box>::listResource() const
{
    return prefs::get(world(), prefs::kPlayer, 0) == 1 ? Box::kSide.motherList : Box::kSide.childList;
}

template <class Box> std::vector<Item> WardrobeBox<Box>::itemListParser()
{
    return readItemList(listResource()).value_or(std::vector<Item>{});
}

template <class Box> void WardrobeBox<Box>::start()
{
    Box& box = self();
    gameObject().dontDestroyOnLoad();
    std::optional<std::vector<Item>> items = readItemList(listResource());
    if (!items)
    {
        fault(std::string(typeName()) + " stays closed: its item list could not be read");
        return;
    }
    box.itemList = std::move(*items);
    for (const Item& item : box.itemList)
        engine::log::info(item.getName());
    if (!populateItems(box.itemList))
    {
        fault(std::string(typeName()) + " stays closed: its panel could not be filled");
        return;
    }

    box.onceClick = false;
    box.headPos = false;
    box.moving = false;
    if constexpr (requires { box.lastScore; })
        box.lastScore = 0;
    box.order = -1;
    box.uiObjectAnim = {-1, -1};
    box.pullObject = 0;
    box.objectStatus = 0;
    box.boxState = false;

    GameObject* openButton = childOrFault(findOrFault(world(), Box::kSide.panel), 2);
    if (auto* button = openButton ? openButton->getComponent<engine::Button>() : nullptr)
        button->onClick.add(*this, [this] { openBox(); });
    else if (openButton)
        fault("'" + std::string(Box::kSide.panel) + "' child 2 has no button");

    GameObject* checker = findOrFault(world(), "cameraChecker");
    auto* checkerRenderer = checker ? checker->getComponent<SpriteRenderer>() : nullptr;
    engine::Camera* camera = mainCamera(world());
    box.cameraStatus = checkerRenderer && camera && camera->intersectsView(checkerRenderer->bounds());
    ready_ = true;
}

template <class Box> bool WardrobeBox<Box>::populateItems(const std::vector<Item>& items)
{
    Box& box = self();
    if (!box.sampleButton || !box.contentPanel)
    {
        fault(std::string(typeName()) + " needs sampleButton and contentPanel");
        return false;
    }
    for (const Item& item : items)
    {
        GameObject* clone = world().instantiate(*box.sampleButton);
        auto* sample = clone->getComponent<SampleButton>();
        engine::SpriteRef sprite =
            engine::isSafeResourceName(item.getName()) ? engine::loadSprite(item.getName()) : nullptr;
        if (!sample || !sample->icon || !sample->button || !sprite)
        {
            fault(sprite
                      ? "the item button template needs a SampleButton with button and icon"
                      : "no icon sprite '" + item.getName() + "' for item " + std::to_string(item.getId()));
            world().destroy(clone);
            return false;
        }
        sample->icon->sprite = sprite;
        if (sprite->worldSize().x < 1)
            if (GameObject* holder = clone->child(0))
                if (auto* image = holder->getComponent<UiImage>())
                    image->setNativeSize();
        sample->group = item.getGroup();
        sample->id = item.getId();
        clone->setName(buttonName(item.getId()));
        int id = item.getId();
        clone->addComponent<LongPressEventTrigger>()->onLongPress.add(*this,
                                                                      [this, id] { wearClothes(id * 100); });
        sample->button->onClick.add(*this, [this, id] { wearClothes(id); });
        clone->setParent(box.contentPanel.get(), true);
        clone->transform().setLocalScale({1, 1, 1});
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Opening and closing

template <class Box> void WardrobeBox<Box>::openBox()
{
    openBoxFrom(false);
}

template <class Box> void WardrobeBox<Box>::openBoxFrom(bool calledByTwin)
{
    if (!ready_)
        return;
    Box& box = self();
    auto* other = twin();
    if (!calledByTwin && other && other->boxState && !isPlaying(box.anim) && !isPlaying(other->anim))
    {
        other->openBoxFrom(true);
        box.onceClick = true;
    }

    if (isPlaying(findOrFault(world(), Box::kSide.holderTrigger)))
    {
        auto stopHolder = [this](const char* name)
        {
            GameObject* holder = findOrFault(world(), name);
            if (auto* anim = holder ? holder->getComponent<engine::Animation>() : nullptr)
                anim->stop();
        };
        auto place = [this](const char* panel, int child, engine::Vec2 anchored)
        {
            GameObject* kid = childOrFault(findOrFault(world(), panel), child);
            if (auto* rect = kid ? kid->getComponent<engine::RectTransform>() : nullptr)
                rect->setAnchoredPosition(anchored);
        };
        auto scale = [this](const char* panel, int child, Vec3 value)
        {
            if (GameObject* kid = childOrFault(findOrFault(world(), panel), child))
                kid->transform().setLocalScale(value);
        };
        stopHolder("Holder");
        place("Panel", 3, {0, 113});
        scale("Panel", 2, {0.3f, 0.3f, 0.3f});
        scale("Panel", 3, {0.325f, 0.325f, 0.325f});
        stopHolder("HolderOther");
        place("PanelOther", 3, {0, 93.4f});
        scale("PanelOther", 2, {0.3f, 0.3f, 0.3f});
        scale("PanelOther", 3, {0.23f, 0.2196873f, 0.3f});
    }

    if (isPlaying(findOrFault(world(), Box::kSide.otherPanel)) && !box.onceClick)
        return;
    box.onceClick = false;
    GameObject* mainBG = findOrFault(world(), "MainBG");
    if (auto* hint = mainBG ? mainBG->getComponent<TalkScript>() : nullptr)
        hint->stopTimer();
    else if (mainBG)
        fault("'MainBG' has no TalkScript");

    engine::AnimationState* clip = box.anim ? box.anim->state(Box::kSide.clip) : nullptr;
    if (box.anim && !clip)
        fault("'" + box.anim->gameObject().name() + "' has no clip '" + Box::kSide.clip + "'");
    if (box.boxState && !isPlaying(box.anim))
    {
        box.boxState = false;
        if (clip)
        {
            clip->setSpeed(-1);
            clip->setTime(clip->length());
            box.anim->play(Box::kSide.clip);
        }
        AudioController::playSound(world(), Box::kSide.sound);
        if (!box.cameraStatus)
            setCamera(false);
    }
    else if (!isPlaying(box.anim))
    {
        if (!box.cameraStatus)
            setCamera(true);
        box.boxState = true;
        if (clip)
        {
            clip->setSpeed(1);
            clip->setTime(0);
            box.anim->play(Box::kSide.clip);
        }
        AudioController::playSound(world(), Box::kSide.sound);
    }
}

template <class Box> void WardrobeBox<Box>::setCamera(bool opening)
{
    GameObject* cameraObject = findOrFault(world(), "Main Camera");
    auto* animator = cameraObject ? cameraObject->getComponent<engine::Animator>() : nullptr;
    if (!animator)
    {
        if (cameraObject)
            fault("'Main Camera' has no animation controller");
        return;
    }
    const CameraMoves& moves = Box::kSide.camera;
    const std::vector<CameraSetting>* row;
    if (opening)
        row = !animator->getBool(moves.ownOpen) && animator->getBool(moves.otherOpen) ? &moves.openOverOther
                                                                                      : &moves.open;
    else
        row = animator->getBool("cameraMoveLZero") && animator->getBool("cameraMoveRZero")
                  ? &moves.closeFromZero
                  : &moves.close;
    for (const auto& [parameter, value] : *row)
        animator->setBool(parameter, value);
}

// ---------------------------------------------------------------------------------------------------
// The frame loop and contacts

template <class Box> void WardrobeBox<Box>::update()
{
    if (!ready_)
        return;
    Box& box = self();
    if (box.pullObject != 0)
    {
        if (box.objectStatus != 0)
            dropClothes(box.pullObject, box.clickArea);
        else
            dragClothes(box.pullObject);
    }
    else if (box.uiObjectAnim[0] != -1)
    {
        fadeSlot(0);
        if (box.uiObjectAnim[1] != -1)
            fadeSlot(1);
    }
    else if (box.uiObjectAnim[1] != -1)
        fadeSlot(1);
    else
        areaTap();
    restoreIcons();
}

template <class Box> void WardrobeBox<Box>::fadeSlot(int slot)
{
    int& id = self().uiObjectAnim[static_cast<size_t>(slot)];
    UiImage* icon = iconOfItem(id);
    if (icon && icon->color.a < 1)
        setAlpha(*icon, icon->color.a + kFadeStep);
    else
        id = -1;
}

template <class Box> void WardrobeBox<Box>::areaTap()
{
    Box& box = self();
    GameObject* ownView = childOrFault(findOrFault(world(), Box::kSide.panel), 1);
    auto* ownScroll = ownView ? ownView->getComponent<engine::ScrollRect>() : nullptr;
    auto* other = twin();
    if (!(ownScroll && ownScroll->isActiveAndEnabled()))
    {
        if (box.pullObject == 0 && other && other->pullObject == 0)
        {
            setScrolling(Box::kSide.panel, true);
            setScrolling(Box::kSide.otherPanel, Box::kSide.enableOtherScroll);
        }
        return;
    }
    const engine::Input& input = world().input();
    if (!input.pointerHeld())
        return;
    engine::Camera* camera = mainCamera(world());
    if (!camera)
        return;
    engine::Vec2 pointer = input.pointerPosition();
    engine::Vec2 point = camera->screenToWorldPoint({pointer.x, pointer.y, 0}).xy();
    for (engine::Collider2D* hit : engine::raycastAll(world(), point, {0, 0}, 0))
    {
        for (const auto& entry : box.areaItemList)
        {
            if (hit->gameObject().name() != entry.group || box.objectStatus != 0 || !input.pointerWentDown())
                continue;
            auto* renderer = hit->gameObject().template getComponent<SpriteRenderer>();
            const Item* worn = itemWithId(entry.id);
            if (!renderer || !renderer->enabled() || !worn || worn->getGroup() != entry.group)
                continue;
            wearClothes(-100 * entry.id);
            if (box.pullObject != 0)
            {
                box.clickArea = entry.group;
                box.objectStatus = 1;
            }
        }
    }
}

template <class Box> void WardrobeBox<Box>::restoreIcons()
{
    for (const Item& item : self().itemList)
    {
        GameObject* button = world().find(buttonName(item.getId()));
        GameObject* holder = button ? button->child(0) : nullptr;
        UiImage* icon = holder ? holder->getComponent<UiImage>() : nullptr;
        if (shownInPanel(icon) && icon->color.a != 1)
            setAlpha(*icon, 1);
    }
}

template <class Box> void WardrobeBox<Box>::contact(engine::Collider2D& other, bool touching)
{
    if (!ready_)
        return;
    const std::string& name = other.gameObject().name();
    if (name.size() < 7)
        return;
    bool leftDragObject = name.compare(0, 7, "Object_") == 0;
    if (leftDragObject == Box::kSide.left)
        self().sendElement = touching;
}

template <class Box> void WardrobeBox<Box>::onTriggerEnter2D(engine::Collider2D& other)
{
    contact(other, true);
}

template <class Box> void WardrobeBox<Box>::onTriggerStay2D(engine::Collider2D& other)
{
    contact(other, true);
}

template <class Box> void WardrobeBox<Box>::onTriggerExit2D(engine::Collider2D& other)
{
    contact(other, false);
}

// ---------------------------------------------------------------------------------------------------
// Moving items: the drag object

template <class Box> GameObject* WardrobeBox<Box>::createDragObject(const Item& item)
{
    GameObject* object = world().createObject(objectName(item.getId()));
    auto* renderer = object->addComponent<SpriteRenderer>();
    std::string worn = item.getName() + "_yer";
    renderer->sprite = engine::isSafeResourceName(worn) ? engine::loadSprite(worn) : nullptr;
    if (!renderer->sprite)
        fault("no worn sprite '" + worn + "'");
    renderer->sortingOrder = kDragOrder;
    auto* shape = object->addComponent<engine::PolygonCollider2D>();
    shape->fromSprite = true;
    shape->isTrigger = true;
    return object;
}

template <class Box> void WardrobeBox<Box>::followFinger(GameObject& dragObject)
{
    engine::Camera* camera = mainCamera(world());
    if (!camera)
        return;
    engine::Vec2 pointer = world().input().pointerPosition();
    Vec3 point = camera->screenToWorldPoint({pointer.x, pointer.y, 0});
    auto* renderer = dragObject.getComponent<SpriteRenderer>();
    dragObject.transform().setPosition({point.x, point.y, 0});
    if (renderer)
        renderer->sortingOrder = kDragOrder;
    for (engine::Collider2D* hit : engine::raycastAll(world(), point.xy(), {0, 0}, 0))
    {
        if (hit->gameObject().name() != dragObject.name())
            continue;
        dragObject.transform().setPosition({point.x, point.y, 0});
        if (renderer && renderer->color.a != 1)
            setAlpha(*renderer, 1);
    }
}

template <class Box> bool WardrobeBox<Box>::glide(GameObject& dragObject, Vec3 target)
{
    Vec3 position = dragObject.transform().position();
    if (std::fabs(position.x - target.x) <= kArrival && std::fabs(position.y - target.y) <= kArrival)
        return false;
    float share = engine::clamp01(world().deltaTime() * 20);
    dragObject.transform().setPosition(position + (target - position) * share);
    return true;
}

template <class Box> bool WardrobeBox<Box>::canPlace(const Item& item)
{
    int index = entryIndex(item.getGroup());
    if (index >= 0 && world().find(item.getGroup()))
    {
        refusedItem_ = 0;
        return true;
    }
    const bool hidden = index >= 0 && !world().findAll(item.getGroup()).empty(); // behind the photo page
    if (refusedItem_ != item.getId() && !hidden)
        fault("item " + std::to_string(item.getId()) + " '" + item.getName() + "' of group '" +
              item.getGroup() + "' has no " + (index < 0 ? "area entry" : "body area") +
              "; it goes back to the panel");
    refusedItem_ = item.getId();
    return false;
}

template <class Box> void WardrobeBox<Box>::sendBack(const Item& item, GameObject* dragObject)
{
    Box& box = self();
    world().destroy(dragObject);
    setEyes(false);
    if (GameObject* button = findOrFault(world(), buttonName(item.getId())))
        returnToPanel(button, 0, item.getId());
    box.sendElement = false;
    box.pullObject = 0;
    refusedItem_ = 0;
}

template <class Box> void WardrobeBox<Box>::dragClothes(int objectID)
{
    const Item* found = itemWithId(objectID);
    if (!found)
        return;
    const Item& item = *found;
    Box& box = self();
    box.headPos = true;
    if (UiImage* icon = iconOfItem(item.getId()))
        icon->setEnabled(false);

    bool over = box.sendElement && canPlace(item);
    GameObject* dragObject = world().find(objectName(item.getId()));
    if (!dragObject)
    {
        AudioController::playSound(world(), kPickUpSound);
        dragObject = createDragObject(item);
        setEyes(true);
    }
    else if (over)
    {
        if (auto* renderer = dragObject->getComponent<SpriteRenderer>())
            setAlpha(*renderer, 1);
    }

    if (world().input().pointerHeld())
    {
        followFinger(*dragObject);
        return;
    }
    auto* renderer = dragObject->getComponent<SpriteRenderer>();
    if (over)
    {
        int index = entryIndex(item.getGroup());
        auto& entry = box.areaItemList[static_cast<size_t>(index)];
        Vec3 target = entry.position;
        if (glide(*dragObject, target))
            return;
        entry.id = item.getId();
        box.sendElement = false;
        box.pullObject = 0;
        dragObject->transform().setPosition(target);
        raiseScore();
        if (Box::kSide.left && item.getGroup() == kUzun)
            engine::log::info("GO!");
        putOn(item, false);
        world().destroy(dragObject);
        setEyes(false);
        returnDisplaced(item);
        return;
    }
    if (renderer && renderer->color.a > 0)
    {
        setAlpha(*renderer, renderer->color.a - kFadeStep);
        return;
    }
    sendBack(item, dragObject);
}

template <class Box> void WardrobeBox<Box>::dropClothes(int objectID, const std::string& area)
{
    const Item* found = itemWithId(objectID);
    if (!found)
        return;
    const Item& item = *found;
    Box& box = self();
    box.headPos = false;
    SpriteRenderer* areaSprite = areaRenderer(area);
    if (!areaSprite)
        return;
    box.order = areaSprite->sortingOrder;
    auto* other = twin();
    if (other && other->objectStatus != 0 &&
        (other->order > box.order || other->order < 0 || (other->order == box.order && !Box::kSide.left)))
        return;
    areaSprite->setEnabled(false);

    bool over = box.sendElement && canPlace(item);
    GameObject* dragObject = world().find(objectName(item.getId()));
    if (!dragObject)
    {
        AudioController::playSound(world(), kPickUpSound);
        dragObject = createDragObject(item);
        setEyes(true);
        engine::log::info(item.getGroup());
        if (item.getGroup() == kUzun)
        {
            for (size_t entry = 0; entry < 2; ++entry)
                if (SpriteRenderer* base = baseRenderer(entryGroup(entry)))
                    base->setEnabled(true);
        }
        else if (SpriteRenderer* base = baseRenderer(item.getGroup()))
            base->setEnabled(true);
        dragObject->transform().setPosition(areaSprite->transform().position());
    }
    else if (over)
    {
        if (auto* renderer = dragObject->getComponent<SpriteRenderer>())
            setAlpha(*renderer, 1);
    }

    if (world().input().pointerHeld() && !(other && other->moving))
    {
        box.moving = true;
        followFinger(*dragObject);
        return;
    }
    if (Box::kSide.left)
        engine::log::info("ELSEEEE");
    auto* renderer = dragObject->getComponent<SpriteRenderer>();
    if (!over)
    {
        if (renderer && renderer->color.a > 0)
        {
            setAlpha(*renderer, renderer->color.a - kFadeStep);
            return;
        }
        sendBack(item, dragObject);
        box.moving = false;
        box.objectStatus = 0;
        return;
    }
    if (Box::kSide.left)
        engine::log::info("SENDDDDD");
    Vec3 target = box.areaItemList[static_cast<size_t>(entryIndex(item.getGroup()))].position;
    if (glide(*dragObject, target))
        return;
    box.sendElement = false;
    box.order = -1;
    box.pullObject = 0;
    box.objectStatus = 0;
    dragObject->transform().setPosition(target);
    box.moving = false;
    if (item.getGroup() == kUzun)
        engine::log::info("GO!");
    putOn(item, false);
    world().destroy(dragObject);
    setEyes(false);
    returnDisplaced(item);
}

// ---------------------------------------------------------------------------------------------------
// Wearing rules

template <class Box> void WardrobeBox<Box>::wearClothes(int type)
{
    if (!ready_)
        return;
    if (Box::kSide.left && !gameObject().activeInHierarchy())
        return;
    Box& box = self();
    setScrolling("Panel", false);
    setScrolling("PanelOther", false);
    auto* other = twin();
    int otherPull = other ? other->pullObject : 0;
    if (type >= 100)
    {
        int id = type / 100;
        if (itemWithId(id) && box.pullObject == 0 && otherPull == 0 && shownInPanel(iconOfItem(id)))
            box.pullObject = id;
        return;
    }
    if (type <= -100)
    {
        int id = -(type / 100);
        if (itemWithId(id) && box.pullObject == 0)
            box.pullObject = id;
        return;
    }
    const Item* clicked = itemWithId(type);
    if (box.pullObject != 0 || otherPull != 0 || !clicked || !canPlace(*clicked))
        return;
    for (const Item& item : box.itemList)
    {
        if (item.getId() == type)
        {
            putOn(item, true);
            if (UiImage* icon = iconOfItem(item.getId()))
                icon->setEnabled(false);
            box.areaItemList[static_cast<size_t>(entryIndex(item.getGroup()))].id = item.getId();
        }
        else if (item.getGroup() == clicked->getGroup())
        {
            GameObject* button = findOrFault(world(), buttonName(item.getId()));
            UiImage* icon = iconOfButton(button);
            if (shownInPanel(icon))
                setAlpha(*icon, 1);
            else if (button)
                returnToPanel(button, 0, item.getId());
        }
    }
    AudioController::playSound(world(), kPickUpSound);
    raiseScore();
}

template <class Box> void WardrobeBox<Box>::putOn(const Item& item, bool byClick)
{
    const std::string& group = item.getGroup();
    auto hide = [this](const std::string& area)
    {
        if (SpriteRenderer* renderer = areaRenderer(area))
            renderer->setEnabled(false);
    };
    auto showBaseUnlessWorn = [this](const char* area)
    {
        SpriteRenderer* renderer = areaRenderer(area);
        if (renderer && !renderer->enabled())
            if (SpriteRenderer* base = baseRenderer(area))
                base->setEnabled(true);
    };
    if (group == kUzun)
    {
        std::string first = entryGroup(0);
        std::string second = entryGroup(1);
        hide(first);
        hide(second);
        buttonScan(first, 0, second, 1);
    }
    else if (group == kAlt || group == kUst)
    {
        std::string dress = entryGroup(2);
        hide(dress);
        buttonScan(dress, 0, {}, -1);
        showBaseUnlessWorn(group == kAlt ? kUst : kAlt);
    }
    if (Box::kSide.left && byClick)
        engine::log::info("G: " + group);
    if (SpriteRenderer* area = areaRenderer(group))
    {
        std::string worn = item.getName() + "_yer";
        area->sprite = engine::isSafeResourceName(worn) ? engine::loadSprite(worn) : nullptr;
        if (!area->sprite)
            fault("no worn sprite '" + worn + "'");
        area->setEnabled(true);
    }
    if (group == kUzun)
    {
        for (size_t entry = 0; entry < 2; ++entry)
            if (SpriteRenderer* base = baseRenderer(entryGroup(entry)))
                base->setEnabled(false);
    }
    else if (SpriteRenderer* base = baseRenderer(group))
        base->setEnabled(false);
}

template <class Box>
void WardrobeBox<Box>::buttonScan(const std::string& group, int slot, const std::string& otherwiseGroup,
                                  int otherwiseSlot)
{
    const auto& items = self().itemList;
    for (size_t i = 0; i < items.size(); ++i)
    {
        GameObject* content = findOrFault(world(), "Content");
        if (!content || static_cast<int>(i) >= content->childCount())
            return;
        GameObject* button = findOrFault(world(), buttonName(items[i].getId()));
        auto* sample = button ? button->getComponent<SampleButton>() : nullptr;
        UiImage* icon = iconOfButton(button);
        if (!sample || !icon || icon->enabled())
            continue;
        if (sample->group == group)
            returnToPanel(button, slot, sample->id);
        else if (otherwiseSlot >= 0 && sample->group == otherwiseGroup)
            returnToPanel(button, otherwiseSlot, sample->id);
    }
}

template <class Box> void WardrobeBox<Box>::returnToPanel(GameObject* button, int slot, int id)
{
    if (UiImage* icon = iconOfButton(button))
    {
        icon->setEnabled(true);
        setAlpha(*icon, 0);
    }
    self().uiObjectAnim[static_cast<size_t>(slot)] = id;
}

template <class Box> void WardrobeBox<Box>::returnDisplaced(const Item& item)
{
    for (const Item& other : self().itemList)
    {
        if (other.getId() == item.getId() || other.getGroup() != item.getGroup())
            continue;
        GameObject* button = findOrFault(world(), buttonName(other.getId()));
        if (button && !shownInPanel(iconOfButton(button)))
            returnToPanel(button, 0, other.getId());
    }
}

template class WardrobeBox<BoxAnimLeft>;
template class WardrobeBox<BoxAnimRight>;
