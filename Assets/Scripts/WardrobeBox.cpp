// The wardrobe's dressing logic, the same for both boxes.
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
#include "Scripts/BoxAnimRight.h"
#include "Scripts/EyesLook.h"
#include "Scripts/GamePreferences.h"
#include "Scripts/ItemList.h"
#include "Scripts/LongPressEventTrigger.h"
#include "Scripts/Lookup.h"
#include "Scripts/Refusal.h"
#include "Scripts/SampleButton.h"
#include "Scripts/Sparkle.h"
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
#include "engine/services/Preferences.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiImage.h"

#include <algorithm>
#include <cmath>

using engine::GameObject;
using engine::SpriteRenderer;
using engine::UiImage;
using engine::Vec3;

// In the order of BoxSide's fields: left, panel, button and object prefixes, child and mother lists,
// holder, lid position and scale, clip, sound, enableOtherScroll, cameraMove.
const BoxSide BoxSide::kLeft{true,          "PanelOther",   "Button_",
                             "Object_",     "ravloLeft",    "ravlo_anneLeft",
                             "HolderOther", {0, 93.4f},     {0.23f, 0.2196873f, 0.3f},
                             "boxAnimLeft", Sound::BoxLeft, false,
                             "cameraMoveL"};
// The last flag matters when areaTap switches scrolling back on. The left box then turns its own
// view on and the right one off; the right box, finding its view off, turns both on, and after
// that both boxes leave them alone.
const BoxSide BoxSide::kRight{false,          "Panel",         "Button",
                              "Object",       "ravloRight",    "ravlo_anneRight",
                              "Holder",       {0, 113},        {0.325f, 0.325f, 0.325f},
                              "boxAnimRight", Sound::BoxRight, true,
                              "cameraMoveR"};

const BoxSide& BoxSide::other() const
{
    return left ? kRight : kLeft;
}

namespace
{

constexpr Lookup kFind{"wardrobe"};
constexpr float kArrival = 0.01f;
// Alpha changes by this much per frame, whatever the frame's length: a released item takes about
// twenty frames to go from 1 to 0.
constexpr float kFadeStep = 0.05f;
constexpr int kDragOrder = 15;
/// The sparkle where an item lands: over her figure, under an item in the finger.
constexpr int kSparkleOrder = 14;
/// World units from where an item was lifted beyond which letting it go away from her throws it away
/// (closer, it is only put back).
constexpr float kThrowDistance = 1.0f;
constexpr Vec3 kButtonRestScale{0.3f, 0.3f, 0.3f};
constexpr const char* kUzun = "uzun";
constexpr const char* kUst = "ust";
constexpr const char* kAlt = "alt";

bool isPlaying(const engine::Ref<engine::Animation>& anim)
{
    return anim && anim->isPlaying();
}

// A missing object or one without an Animation counts as not playing, so it blocks nothing.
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

// An icon that is switched off marks an item that is worn or in the finger; callers take a false
// answer as "not in the panel".
bool shownInPanel(const UiImage* icon)
{
    return icon && icon->isActiveAndEnabled();
}

engine::Camera* mainCamera(engine::World& world)
{
    engine::Camera* camera = engine::Camera::main(world);
    if (!camera)
        kFind.error("no main camera");
    return camera;
}

/// The worn sprite of an item (its icon's name with "_yer"), or null after an error line.
engine::SpriteRef wornSprite(const Item& item)
{
    // An item named "shirt" is worn with the sprite "shirt_yer". The name is checked before it is
    // used to load anything.
    std::string worn = item.getName() + "_yer";
    engine::SpriteRef sprite = engine::isSafeResourceName(worn) ? engine::loadSprite(worn) : nullptr;
    if (!sprite)
        kFind.error("no worn sprite '" + worn + "'");
    return sprite;
}

} // namespace

void WardrobeBox::AreaItem::describe(engine::RecordBuilder<AreaItem>& record)
{
    record.field("id", &AreaItem::id).field("group", &AreaItem::group).field("position", &AreaItem::position);
}

// ---------------------------------------------------------------------------------------------------
// Lookups

WardrobeBox* WardrobeBox::twin() const
{
    // Both boxes are components of the same character object, so the walk goes through its
    // WardrobeBox components until one has the other side; the index past the last one gives null
    // and ends the loop.
    for (int k = 0; WardrobeBox* box = gameObject().getComponent<WardrobeBox>(k); ++k)
        if (box->side_ != side_)
            return box;
    kFind.error("'" + gameObject().name() + "' has no twin box");
    return nullptr;
}

const Item* WardrobeBox::itemWithId(int id) const
{
    // Ids start at 1 and stand for places in the list, so id 3 is itemList[2]. The list must
    // therefore keep its items in id order. The 0 that pullObject uses for "nothing held" gives
    // null here.
    if (id < 1 || id > static_cast<int>(itemList.size()))
        return nullptr;
    return &itemList[static_cast<size_t>(id - 1)];
}

// The side's prefix keeps the two boxes' buttons apart in lookups by name: item 3 is "Button_3" on
// the left and "Button3" on the right.
std::string WardrobeBox::buttonName(int id) const
{
    return side().buttonPrefix + std::to_string(id);
}

std::string WardrobeBox::objectName(int id) const
{
    return side().objectPrefix + std::to_string(id);
}

UiImage* WardrobeBox::iconOfButton(GameObject* button) const
{
    return kFind.component<UiImage>(kFind.child(button, 0), "icon image");
}

UiImage* WardrobeBox::iconOfItem(int id) const
{
    return iconOfButton(kFind.object(world(), buttonName(id)));
}

SpriteRenderer* WardrobeBox::areaRenderer(const std::string& group) const
{
    return kFind.component<SpriteRenderer>(world(), group, "sprite renderer");
}

SpriteRenderer* WardrobeBox::baseRenderer(const std::string& group) const
{
    // The base is the area's first child, the picture seen while nothing is worn there. An area
    // without one is accepted silently, and callers skip the step.
    GameObject* area = kFind.object(world(), group);
    GameObject* base = area ? area->child(0) : nullptr;
    return base ? base->getComponent<SpriteRenderer>() : nullptr;
}

void WardrobeBox::showBases(const std::string& group, bool shown) const
{
    // A kUzun item lies over the first two areas of areaItemList, so both of their bases change
    // together; for any other group it is the area's own base.
    if (group == kUzun)
    {
        for (size_t entry = 0; entry < 2; ++entry)
            if (SpriteRenderer* base = baseRenderer(entryGroup(entry)))
                base->setEnabled(shown);
    }
    else if (SpriteRenderer* base = baseRenderer(group))
        base->setEnabled(shown);
}

std::string WardrobeBox::entryGroup(size_t index) const
{
    if (index >= areaItemList.size())
    {
        kFind.error("'" + gameObject().name() + "' has no area entry " + std::to_string(index));
        return {};
    }
    return areaItemList[index].group;
}

int WardrobeBox::entryIndex(const std::string& group) const
{
    // Callers use -1 as "this group has no place on her" and must test for it before they index
    // areaItemList.
    for (size_t i = 0; i < areaItemList.size(); ++i)
        if (areaItemList[i].group == group)
            return static_cast<int>(i);
    return -1;
}

void WardrobeBox::setScrolling(const char* panel, bool enabled) const
{
    // The scroll view is the panel's second child; areaTap reads the same child to learn whether
    // scrolling is on.
    GameObject* view = kFind.child(kFind.object(world(), panel), 1);
    if (auto* scroll = kFind.component<engine::ScrollRect>(view, "scroll view"))
        scroll->setEnabled(enabled);
}

void WardrobeBox::raiseScore()
{
    // The count is kept on the right box whichever box did the dressing, because TalkScript reads
    // it there.
    if (auto* right = gameObject().getComponent<BoxAnimRight>())
        ++right->lastScore;
}

void WardrobeBox::answerLanding(const Item& item) const
{
    AudioController::playSound(world(), Sound::ItemOn);
    int entry = entryIndex(item.getGroup());
    // Without an area entry there is no position to sparkle at, so only the sound is played.
    if (entry >= 0)
        Sparkle::spawn(world(), "Sparkle", engine::loadSprite("sparkle"),
                       areaItemList[static_cast<size_t>(entry)].position, kSparkleOrder);
}

void WardrobeBox::answerThrow(const GameObject& dragObject)
{
    engine::Vec2 letGo = dragObject.transform().position().xy();
    // fadeBack calls this on every frame of a fade, and thrown_ limits the sound to the first. An
    // item let go 0.4 units from where it was lifted stays silent, one let go 2 units away sounds.
    // followFinger clears the flag when the item is held again.
    if (thrown_ || (letGo - liftedAt_).length() < kThrowDistance)
        return;
    thrown_ = true;
    AudioController::playSound(world(), Sound::ItemAway);
}

void WardrobeBox::refuseButton(int id) const
{
    if (GameObject* button = world().find(buttonName(id)))
        refuseTap(world(), button);
}

void WardrobeBox::setEyes(bool follow)
{
    if (auto* look = kFind.component<EyesLook>(world(), "eyes", "EyesLook"))
        look->moveEyes = follow;
}

// ---------------------------------------------------------------------------------------------------
// Set-up and the item panel

const char* WardrobeBox::listResource() const
{
    // Any stored value other than 1 gives the child's list.
    return prefs::get(world(), prefs::kPlayer, 0) == 1 ? side().motherList : side().childList;
}

std::vector<Item> WardrobeBox::itemListParser()
{
    return readItemList(listResource()).value_or(std::vector<Item>{});
}

void WardrobeBox::start()
{
    gameObject().dontDestroyOnLoad();
    std::optional<std::vector<Item>> items = readItemList(listResource());
    // Leaving before ready_ is set is what switches the box off: the frame loop, openBoxFrom,
    // wearClothes and contact all test ready_ first.
    if (!items)
    {
        kFind.error(std::string(typeName()) + " stays closed: its item list could not be read");
        return;
    }
    itemList = std::move(*items);
    for (const Item& item : itemList)
        engine::log::info(item.getName());
    if (!populateItems(itemList))
    {
        kFind.error(std::string(typeName()) + " stays closed: its panel could not be filled");
        return;
    }

    onceClick = false;
    headPos = false;
    moving = false;
    // Here -1 means that no item taken off the body is competing for the finger, and in
    // uiObjectAnim below it marks a free slot.
    order = -1;
    uiObjectAnim = {-1, -1};
    pullObject = 0;
    objectStatus = 0;
    boxState = false;

    GameObject* panel = kFind.object(world(), side().panel);
    for (GameObject* opener : {kFind.child(panel, 2), kFind.child(panel, 3)}) // the open button, the box
        if (auto* button = kFind.component<engine::Button>(opener, "button"))
            button->onClick.add(*this,
                                [this, opener]
                                {
                                    // A false answer means the box could not react now, for
                                    // example in the middle of its own animation, and the pressed
                                    // control shows the refusal.
                                    if (!openBoxFrom(false))
                                        refuseTap(world(), opener);
                                });
    boxCatchesTaps(true);

    // True means the checker is in view without moving the camera, so opening and closing a box
    // leave the camera where it is.
    cameraStatus = checkerInViewFromCentre();
    testedScreen_ = world().screen();
    // Each icon starts on the watch list, so the first update brings any shown icon to full alpha
    // and then drops it from the list.
    for (const Item& item : itemList)
        iconsBelowFull_.push_back(item.getId());
    ready_ = true;
}

bool WardrobeBox::checkerInViewFromCentre()
{
    auto* checker = kFind.component<SpriteRenderer>(world(), "cameraChecker", "sprite renderer");
    engine::Camera* camera = mainCamera(world());
    if (!checker || !camera)
        return false;
    engine::Bounds bounds = checker->bounds();
    // Shifting the bounds by the camera's own x gives the answer for a camera at x = 0. With the
    // camera at 3 and the checker at 5 the test is made at 8, as far from the camera as 5 is from
    // 0.
    bounds.center.x += camera->transform().position().x;
    return camera->intersectsView(bounds);
}

void WardrobeBox::followScreen()
{
    const engine::Screen screen = world().screen();
    // testedScreen_ is updated only where a new answer is adopted, so a size change that cannot be
    // applied yet is tried again on each following frame.
    if (screen.width == testedScreen_.width && screen.height == testedScreen_.height)
        return;
    const engine::Camera* camera = mainCamera(world());
    if (!camera)
        return;
    if (checkerInViewFromCentre())
    {
        // The camera may be standing aside for an open box; once everything fits it goes back
        // first, because with cameraStatus true a closing box no longer moves it.
        if (!cameraStatus)
            centreCamera();
        testedScreen_ = screen;
        cameraStatus = true;
        return;
    }
    const WardrobeBox* other = twin();
    // The switch to a moving camera waits until both boxes are closed and the camera is centred.
    // Otherwise a box opened without a camera move would start a closing move when it is shut.
    if (boxState || (other && other->boxState) || std::fabs(camera->transform().position().x) > 0.001f)
        return;
    testedScreen_ = screen;
    cameraStatus = false;
}

bool WardrobeBox::populateItems(const std::vector<Item>& items)
{
    if (!sampleButton || !contentPanel)
    {
        kFind.error(std::string(typeName()) + " needs sampleButton and contentPanel");
        return false;
    }
    for (const Item& item : items)
    {
        GameObject* clone = world().instantiate(*sampleButton);
        auto* sample = clone->getComponent<SampleButton>();
        engine::SpriteRef sprite =
            engine::isSafeResourceName(item.getName()) ? engine::loadSprite(item.getName()) : nullptr;
        if (!sample || !sample->icon || !sample->button || !sprite)
        {
            kFind.error(sprite ? "the item button template needs a SampleButton with button and icon"
                               : "no icon sprite '" + item.getName() + "' for item " +
                                     std::to_string(item.getId()));
            world().destroy(clone);
            return false;
        }
        sample->icon->sprite = sprite;
        // Only sprites narrower than one world unit take their native size; wider ones keep the
        // size set in the template.
        if (sprite->worldSize().x < 1)
            if (GameObject* holder = clone->child(0))
                if (auto* image = holder->getComponent<UiImage>())
                    image->setNativeSize();
        sample->group = item.getGroup();
        sample->id = item.getId();
        clone->setName(buttonName(item.getId()));
        // The callbacks below outlive this loop, so they capture a copy of the id and not the
        // item.
        int id = item.getId();
        auto* longPress = clone->addComponent<LongPressEventTrigger>();
        // The kind of press is packed into the number: for item 7 a long press sends 700, a click
        // 7 and areaTap -700. wearClothes unpacks it by size, so ids must stay below 100.
        longPress->onLongPress.add(*this, [this, id] { wearClothes(id * 100); });
        longPress->grabDirection = side().left ? 1.0f : -1.0f; // out of the panel, towards the room
        sample->button->onClick.add(*this, [this, id] { wearClothes(id); });
        clone->setParent(contentPanel.get(), true);
        clone->transform().setLocalScale({1, 1, 1});
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Opening and closing

void WardrobeBox::openBox()
{
    openBoxFrom(false);
}

bool WardrobeBox::openBoxFrom(bool calledByTwin)
{
    // A box that was not set up answers true, so its control does not show a refusal.
    if (!ready_)
        return true;
    WardrobeBox* other = twin();
    // An open twin is closed first, and calledByTwin keeps that call from coming back here. With
    // the left box open and the right one pressed, the left closes, then onceClick lets the right
    // pass the test for a moving panel, which the closing has just set off.
    if (!calledByTwin && other && other->boxState && !isPlaying(anim) && !isPlaying(other->anim))
    {
        other->openBoxFrom(true);
        onceClick = true;
    }
    if (isPlaying(kFind.object(world(), side().holder)))
    {
        // A holder's clip may be stopped at any point, so both lids and open buttons are put back
        // to their resting pose before a box starts to move.
        restHolder(BoxSide::kRight);
        restHolder(BoxSide::kLeft);
    }

    if (isPlaying(kFind.object(world(), side().other().panel)) && !onceClick)
        return false;
    onceClick = false;
    // This comes before the last refusal, so a press while the box is still moving postpones the
    // hint as well.
    if (auto* hint = kFind.component<TalkScript>(world(), "MainBG", "TalkScript"))
        hint->stopTimer();

    engine::AnimationState* clip = anim ? anim->state(side().clip) : nullptr;
    if (anim && !clip)
        kFind.error("'" + anim->gameObject().name() + "' has no clip '" + side().clip + "'");
    if (isPlaying(anim))
        return false;
    // The state changes as the animation starts and not when it ends; from here on boxState tells
    // where the box is heading.
    boxState = !boxState;
    boxCatchesTaps(!boxState);
    if (boxState && !cameraStatus)
        setCamera(true);
    playOpenClip(clip, boxState);
    AudioController::playSound(world(), side().sound);
    if (!boxState && !cameraStatus)
        setCamera(false);
    return true;
}

void WardrobeBox::boxCatchesTaps(bool catches) const
{
    // This is the box picture that start() bound as the second opener. While the box is open its
    // image ignores touches, so they can reach what lies behind it.
    GameObject* box = kFind.child(kFind.object(world(), side().panel), 3);
    if (auto* image = box ? box->getComponent<UiImage>() : nullptr)
        image->raycastTarget = catches;
}

void WardrobeBox::restHolder(const BoxSide& panelSide) const
{
    GameObject* holder = kFind.object(world(), panelSide.holder);
    // Stopping leaves the lid and the button as the clip last posed them, which is why their place
    // and scale are written back below.
    if (auto* clip = holder ? holder->getComponent<engine::Animation>() : nullptr)
        clip->stop();
    GameObject* panel = kFind.object(world(), panelSide.panel);
    if (GameObject* lid = kFind.child(panel, 3))
    {
        if (auto* rect = lid->getComponent<engine::RectTransform>())
            rect->setAnchoredPosition(panelSide.lidPosition);
        lid->transform().setLocalScale(panelSide.lidScale);
    }
    if (GameObject* button = kFind.child(panel, 2))
        button->transform().setLocalScale(kButtonRestScale);
}

void WardrobeBox::playOpenClip(engine::AnimationState* clip, bool opening)
{
    if (!clip)
        return;
    // One clip serves both ways. Closing runs it at speed -1 from its last moment; from time 0 a
    // backward run would have nothing left to play.
    clip->setSpeed(opening ? 1.0f : -1.0f);
    clip->setTime(opening ? 0 : clip->length());
    anim->play(side().clip);
}

void WardrobeBox::setCamera(bool opening)
{
    auto* animator = kFind.component<engine::Animator>(world(), "Main Camera", "animation controller");
    if (!animator)
        return;
    const std::string own = side().cameraMove;
    const std::string other = side().other().cameraMove;
    auto set = [animator](const std::string& parameter, bool value) { animator->setBool(parameter, value); };
    // Setting both Zero parameters records that the camera stands between two open boxes; the
    // closing branch below looks for exactly this pair.
    if (opening && !animator->getBool(own + "Open") && animator->getBool(other + "Open"))
    {
        // The other box is on view: the camera goes through the middle.
        for (const std::string& box : {other, own})
            set(box + "Zero", true);
        for (const std::string& box : {own, other})
        {
            set(box + "Close", false);
            set(box + "Open", false);
        }
        return;
    }
    // Closing one of two open boxes sends the camera to the one that stays open. If the left
    // closes while both Zero parameters are set, they are cleared and cameraMoveROpen becomes
    // true; with neither set, cameraMoveLClose does.
    bool fromZero = !opening && animator->getBool("cameraMoveLZero") && animator->getBool("cameraMoveRZero");
    set("cameraMoveLZero", false);
    set("cameraMoveRZero", false);
    const std::string& moved = fromZero ? other : own;
    bool open = opening || fromZero;
    set(moved + "Close", !open);
    set(moved + "Open", open);
}

void WardrobeBox::centreCamera()
{
    auto* animator = kFind.component<engine::Animator>(world(), "Main Camera", "animation controller");
    if (!animator)
        return;
    // Both sides end as closed with no Open or Zero left over, so the next setCamera call starts
    // as if no box had been open.
    for (const BoxSide* box : {&side(), &side().other()})
    {
        animator->setBool(std::string(box->cameraMove) + "Zero", false);
        animator->setBool(std::string(box->cameraMove) + "Open", false);
        animator->setBool(std::string(box->cameraMove) + "Close", true);
    }
    animator->settle();
}

// ---------------------------------------------------------------------------------------------------
// The frame loop and contacts

void WardrobeBox::update()
{
    if (!ready_)
        return;
    followScreen();
    // A move goes before icon fades, and fades go before area taps, so a new touch on her body is
    // looked at only when this box has nothing in progress.
    if (pullObject != 0)
    {
        if (objectStatus != 0)
            dropClothes(pullObject, clickArea);
        else
            dragClothes(pullObject);
    }
    else if (uiObjectAnim[0] != -1)
    {
        fadeSlot(0);
        if (uiObjectAnim[1] != -1)
            fadeSlot(1);
    }
    else if (uiObjectAnim[1] != -1)
        fadeSlot(1);
    else
        areaTap();
    // Runs after all the branches, so icons returned in this same update are handled too.
    restoreIcons();
    putBackKeptOutfit();
}

void WardrobeBox::lateUpdate()
{
    if (ready_)
        keepOutfit();
}

void WardrobeBox::onDisable()
{
    // No further step of the move would run while the character is disabled, so the item is
    // returned to the panel now.
    if (ready_ && pullObject != 0)
        abandonMove();
}

void WardrobeBox::fadeSlot(int slot)
{
    // A reference into uiObjectAnim, so writing -1 below frees the slot. A missing icon frees it
    // too and cannot hold up the area taps.
    int& id = uiObjectAnim[static_cast<size_t>(slot)];
    UiImage* icon = iconOfItem(id);
    if (icon && icon->color.a < 1)
    {
        setAlpha(*icon, icon->color.a + kFadeStep);
        watchIcon(id);
    }
    else
        id = -1;
}

void WardrobeBox::areaTap()
{
    GameObject* ownView = kFind.child(kFind.object(world(), side().panel), 1);
    auto* ownScroll = ownView ? ownView->getComponent<engine::ScrollRect>() : nullptr;
    WardrobeBox* other = twin();
    // The twin may have taken this very touch for one of its areas a moment ago, which stopped the
    // scrolling; this box still looks at the touch so that the higher of the two areas goes first.
    bool twinTookThisTouch = other && other->tapFrame_ == world().frameCount();
    // The scroll view also serves as a latch: wearClothes switches both views off on a press, and
    // while they are off this box looks at no new touch. They come back once neither box holds an
    // item.
    if (!(ownScroll && ownScroll->isActiveAndEnabled()) && !twinTookThisTouch)
    {
        if (pullObject == 0 && other && other->pullObject == 0)
        {
            setScrolling(side().panel, true);
            setScrolling(side().other().panel, side().enableOtherScroll);
        }
        return;
    }
    const engine::Input& input = world().input();
    if (!input.pointerHeld() || !input.pointerWentDown() || objectStatus != 0)
        return;
    engine::Camera* camera = mainCamera(world());
    if (!camera)
        return;
    engine::Vec2 pointer = input.pointerPosition();
    const AreaItem* entry = topmostWornArea(camera->screenToWorldPoint({pointer.x, pointer.y, 0}).xy());
    if (!entry)
        return;
    wearClothes(-100 * entry->id);
    // wearClothes may turn the request down, for instance for a hidden character. clickArea and
    // objectStatus are set only after pullObject shows that it was accepted, and the next update
    // then runs dropClothes.
    if (pullObject == 0)
        return;
    clickArea = entry->group;
    objectStatus = 1;
    // Lets the twin examine the same touch later in this frame, although wearClothes has just
    // switched its scrolling off.
    tapFrame_ = world().frameCount();
}

const WardrobeBox::AreaItem* WardrobeBox::topmostWornArea(engine::Vec2 point) const
{
    const AreaItem* topmost = nullptr;
    int topOrder = 0;
    // A ray of zero length is a test at one point: it gives the colliders under the finger.
    for (engine::Collider2D* hit : engine::raycastAll(world(), point, {0, 0}, 0))
    {
        auto* renderer = hit->gameObject().getComponent<SpriteRenderer>();
        if (!renderer || !renderer->enabled())
            continue;
        for (const AreaItem& entry : areaItemList)
        {
            const Item* worn = itemWithId(entry.id);
            // An entry keeps its id after its item has come off, so the id alone proves nothing;
            // the renderer must be enabled and the item must belong to this area's group.
            if (hit->gameObject().name() != entry.group || !worn || worn->getGroup() != entry.group)
                continue;
            // The highest sorting order wins, since that is the piece seen on top; on equal orders
            // the first one found stays.
            if (!topmost || renderer->sortingOrder > topOrder)
            {
                topmost = &entry;
                topOrder = renderer->sortingOrder;
            }
        }
    }
    return topmost;
}

void WardrobeBox::watchIcon(int id)
{
    // An id is listed once, however often its icon is dimmed before it gets back to full alpha.
    if (std::find(iconsBelowFull_.begin(), iconsBelowFull_.end(), id) == iconsBelowFull_.end())
        iconsBelowFull_.push_back(id);
}

void WardrobeBox::restoreIcons()
{
    std::erase_if(iconsBelowFull_,
                  [this](int id)
                  {
                      GameObject* button = world().find(buttonName(id));
                      GameObject* holder = button ? button->child(0) : nullptr;
                      UiImage* icon = holder ? holder->getComponent<UiImage>() : nullptr;
                      // An icon that cannot be found stays on the list and is tried again next
                      // frame. So does one that is switched off below full alpha, until its item
                      // is back in the panel.
                      if (!icon)
                          return false;
                      // An icon on view goes straight to full alpha here, so the next fadeSlot
                      // finds it at 1 and just frees the slot.
                      if (shownInPanel(icon) && icon->color.a != 1)
                          setAlpha(*icon, 1);
                      return icon->color.a == 1;
                  });
}

void WardrobeBox::contact(engine::Collider2D& other, bool touching)
{
    if (!ready_)
        return;
    const std::string& name = other.gameObject().name();
    // The shortest drag object name, such as "Object3", has seven characters.
    if (name.size() < 7)
        return;
    // "Object_3" matches the left prefix and "Object3" does not, so each box records contacts of
    // its own items and leaves the twin's alone.
    bool leftDragObject = name.compare(0, 7, BoxSide::kLeft.objectPrefix) == 0;
    if (leftDragObject == side().left)
        sendElement = touching;
}

void WardrobeBox::onTriggerEnter2D(engine::Collider2D& other)
{
    contact(other, true);
}

void WardrobeBox::onTriggerStay2D(engine::Collider2D& other)
{
    contact(other, true);
}

void WardrobeBox::onTriggerExit2D(engine::Collider2D& other)
{
    contact(other, false);
}

// ---------------------------------------------------------------------------------------------------
// Moving items: the drag and drop core

WardrobeBox::Carried WardrobeBox::carry(const Item& item)
{
    // canPlace is asked only while the item touches her, so an item with no area is reported when
    // it reaches her and not when it is lifted.
    bool over = sendElement && canPlace(item);
    Carried carried{world().find(objectName(item.getId())), false, over};
    // The object's existence marks the stage of the move: on the first frame it is missing and
    // gets created with sound, lift point and eyes; later frames find it by name.
    if (!carried.object)
    {
        AudioController::playSound(world(), Sound::Pop);
        carried.object = createDragObject(item);
        carried.taken = true;
        if (engine::Camera* camera = mainCamera(world()))
        {
            engine::Vec2 pointer = world().input().pointerPosition();
            liftedAt_ = camera->screenToWorldPoint({pointer.x, pointer.y, 0}).xy();
        }
        setEyes(true);
    }
    else if (carried.over)
    {
        // An item that touches her again during its fade becomes fully visible before it glides to
        // its place.
        if (auto* renderer = carried.object->getComponent<SpriteRenderer>())
            setAlpha(*renderer, 1);
    }
    return carried;
}

GameObject* WardrobeBox::createDragObject(const Item& item)
{
    GameObject* object = world().createObject(objectName(item.getId()));
    auto* renderer = object->addComponent<SpriteRenderer>();
    renderer->sprite = wornSprite(item);
    renderer->sortingOrder = kDragOrder;
    auto* shape = object->addComponent<engine::PolygonCollider2D>();
    // The trigger collider follows the sprite's outline and is what sets off the contact
    // callbacks; the object's name tells them which box it belongs to.
    shape->fromSprite = true;
    shape->isTrigger = true;
    return object;
}

void WardrobeBox::followFinger(GameObject& dragObject)
{
    // The item is in the finger again, so letting it go once more may sound once more.
    thrown_ = false;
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
        // An item caught in the middle of its fade returns to full alpha once the finger is inside
        // its own collider.
        if (renderer && renderer->color.a != 1)
            setAlpha(*renderer, 1);
    }
}

bool WardrobeBox::glide(GameObject& dragObject, Vec3 target)
{
    Vec3 position = dragObject.transform().position();
    // Returns false once x and y are both within 0.01 of the target, and true while there is still
    // a way to go.
    if (std::fabs(position.x - target.x) <= kArrival && std::fabs(position.y - target.y) <= kArrival)
        return false;
    // At 0.02 s a frame the item covers 40 % of the remaining gap. From 0.05 s on the clamp makes
    // it the whole gap, so a slow frame cannot overshoot.
    float share = engine::clamp01(world().deltaTime() * 20);
    dragObject.transform().setPosition(position + (target - position) * share);
    return true;
}

bool WardrobeBox::arrive(const Item& item, GameObject& dragObject)
{
    // The index is not tested here: the caller must have seen carried.over, which includes
    // canPlace finding an entry for the group.
    Vec3 target = areaItemList[static_cast<size_t>(entryIndex(item.getGroup()))].position;
    if (glide(dragObject, target))
        return false;
    dragObject.transform().setPosition(target);
    return true;
}

void WardrobeBox::settle(const Item& item, GameObject& dragObject)
{
    // The worn sprite is switched on before the dragged object is destroyed, so the item does not
    // vanish in between. The caller has already cleared pullObject and made sure the area's entry
    // holds this item's id.
    putOn(item, false);
    answerLanding(item);
    thrown_ = false;
    world().destroy(&dragObject);
    setEyes(false);
    returnDisplaced(item);
}

bool WardrobeBox::fadeBack(const Item& item, GameObject& dragObject)
{
    answerThrow(dragObject);
    auto* renderer = dragObject.getComponent<SpriteRenderer>();
    // Returns false while there is alpha left to take away. At 0, or without a renderer, the item
    // goes back to the panel and the answer is true.
    if (renderer && renderer->color.a > 0)
    {
        setAlpha(*renderer, renderer->color.a - kFadeStep);
        return false;
    }
    sendBack(item, &dragObject);
    return true;
}

bool WardrobeBox::canPlace(const Item& item)
{
    int index = entryIndex(item.getGroup());
    // A move asks this on every frame while the item touches her. refusedItem_ therefore holds
    // back repeated error lines for one item, and a success clears it.
    if (index >= 0 && world().find(item.getGroup()))
    {
        refusedItem_ = 0;
        return true;
    }
    const bool hidden = index >= 0 && !world().findAll(item.getGroup()).empty(); // behind the photo page
    if (refusedItem_ != item.getId() && !hidden)
        kFind.error("item " + std::to_string(item.getId()) + " '" + item.getName() + "' of group '" +
                    item.getGroup() + "' has no " + (index < 0 ? "area entry" : "body area") +
                    "; it goes back to the panel");
    refusedItem_ = item.getId();
    return false;
}

void WardrobeBox::sendBack(const Item& item, GameObject* dragObject)
{
    // Ends the move for both kinds of drag, but objectStatus and moving are left to dropClothes,
    // which resets them when fadeBack answers true.
    world().destroy(dragObject);
    setEyes(false);
    thrown_ = false;
    if (GameObject* button = kFind.object(world(), buttonName(item.getId())))
        returnToPanel(button, 0, item.getId());
    sendElement = false;
    pullObject = 0;
    refusedItem_ = 0;
}

void WardrobeBox::abandonMove()
{
    const Item* item = itemWithId(pullObject);
    // Without a drag object the move had not begun: the item is still in the panel or on her, and
    // only the state below needs clearing. With one, the icon or the area was already switched
    // off, so the item must be given back to the panel.
    if (GameObject* dragObject = item ? world().find(objectName(item->getId())) : nullptr)
    {
        world().destroy(dragObject);
        if (GameObject* button = world().find(buttonName(item->getId())))
            returnToPanel(button, 0, item->getId());
    }
    if (auto* look = gameObject().getComponentInChildren<EyesLook>())
        look->moveEyes = false;
    headPos = false;
    sendElement = false;
    moving = false;
    order = -1;
    objectStatus = 0;
    pullObject = 0;
    refusedItem_ = 0;
}

void WardrobeBox::dragClothes(int objectID)
{
    const Item* item = itemWithId(objectID);
    if (!item)
        return;
    headPos = true;
    // The item has left the panel. The icon is switched off on each frame of the move, and
    // returnToPanel turns it on again if the item is not placed.
    if (UiImage* icon = iconOfItem(item->getId()))
        icon->setEnabled(false);
    Carried carried = carry(*item);
    // The finger decides first: while it is down the item follows it. After release the item fades
    // if it is off her and glides to its area if it touches her, judged anew each frame.
    if (world().input().pointerHeld())
        followFinger(*carried.object);
    else if (!carried.over)
        fadeBack(*item, *carried.object);
    else if (arrive(*item, *carried.object))
    {
        // The new id replaces that of the item worn before; settle then finds the old item by its
        // hidden icon and returns it to the panel.
        areaItemList[static_cast<size_t>(entryIndex(item->getGroup()))].id = item->getId();
        sendElement = false;
        pullObject = 0;
        raiseScore();
        if (side().left && item->getGroup() == kUzun)
            engine::log::info("GO!");
        settle(*item, *carried.object);
    }
}

void WardrobeBox::dropClothes(int objectID, const std::string& area)
{
    const Item* item = itemWithId(objectID);
    if (!item)
        return;
    headPos = false;
    SpriteRenderer* areaSprite = areaRenderer(area);
    if (!areaSprite)
        return;
    order = areaSprite->sortingOrder;
    WardrobeBox* other = twin();
    // One touch can take an item from each box, and only the higher one may move. With orders 5 on
    // the left and 8 on the right, the left waits because 8 is greater. A twin order below 0 means
    // the twin has not looked yet, so this box waits a frame; on equal orders the left goes first.
    if (other && other->objectStatus != 0 &&
        (other->order > order || other->order < 0 || (other->order == order && !side().left)))
        return;
    areaSprite->setEnabled(false);

    Carried carried = carry(*item);
    // On the first frame the bare base appears and the object starts exactly where the worn sprite
    // was, so the piece seems to come off in place.
    if (carried.taken)
    {
        engine::log::info(item->getGroup());
        showBases(item->getGroup(), true);
        carried.object->transform().setPosition(areaSprite->transform().position());
    }
    // moving claims the finger, so an item of the twin cannot follow it at the same time.
    if (world().input().pointerHeld() && !(other && other->moving))
    {
        moving = true;
        followFinger(*carried.object);
        return;
    }
    if (side().left)
        engine::log::info("ELSEEEE");
    if (!carried.over)
    {
        // Only a finished fade ends the move; until then objectStatus stays 1 and dropClothes runs
        // again next frame.
        if (fadeBack(*item, *carried.object))
        {
            moving = false;
            objectStatus = 0;
        }
        return;
    }
    if (side().left)
        engine::log::info("SENDDDDD");
    if (!arrive(*item, *carried.object))
        return;
    // The item returns to the area it came from, whose entry still holds its id, so no id is
    // written. The score is not raised either, because nothing new was put on.
    sendElement = false;
    order = -1;
    pullObject = 0;
    objectStatus = 0;
    moving = false;
    if (item->getGroup() == kUzun)
        engine::log::info("GO!");
    settle(*item, *carried.object);
}

// ---------------------------------------------------------------------------------------------------
// Wearing rules

void WardrobeBox::wearClothes(int type)
{
    if (!ready_)
        return;
    // A hidden character (the photo page) cannot run a move: one begun then would stay in flight, the item
    // neither in the panel nor on her, until she came back.
    if (!gameObject().activeInHierarchy())
        return;
    // Scrolling stops for any press, even one refused below; areaTap switches it back on when
    // neither box holds an item.
    setScrolling(BoxSide::kRight.panel, false);
    setScrolling(BoxSide::kLeft.panel, false);
    WardrobeBox* other = twin();
    int otherPull = other ? other->pullObject : 0;
    // An item held or on its way refuses other buttons' presses; the press of the held item's own
    // button ends with a click on it, which is no refusal.
    bool held = pullObject != 0 || otherPull != 0;
    if (type >= 100)
    {
        int id = type / 100;
        // 700 becomes item 7. It is picked up only if its icon is in the panel, so a worn item
        // cannot be lifted from its empty button.
        if (itemWithId(id) && !held && shownInPanel(iconOfItem(id)))
            pullObject = id;
        else if (held && id != pullObject)
            refuseButton(id);
        return;
    }
    if (type <= -100)
    {
        int id = -(type / 100);
        // Only this box's own pullObject counts here, not the twin's: both may take an item from
        // one touch, and dropClothes then lets the higher one go first.
        if (itemWithId(id) && pullObject == 0)
            pullObject = id;
        return;
    }
    const Item* clicked = itemWithId(type);
    if (held && type != pullObject && clicked)
        refuseButton(type);
    // A click dresses her at once, so the place must exist before anything changes; the index
    // further down relies on it.
    if (held || !clicked || !canPlace(*clicked))
        return;
    for (const Item& item : itemList)
    {
        if (item.getId() == type)
        {
            putOn(item, true);
            if (UiImage* icon = iconOfItem(item.getId()))
                icon->setEnabled(false);
            areaItemList[static_cast<size_t>(entryIndex(item.getGroup()))].id = item.getId();
        }
        else if (item.getGroup() == clicked->getGroup())
        {
            GameObject* button = kFind.object(world(), buttonName(item.getId()));
            UiImage* icon = iconOfButton(button);
            // Another item of the group with its icon in the panel is just made fully visible; one
            // with its icon off was the piece worn until now and goes back.
            if (shownInPanel(icon))
                setAlpha(*icon, 1);
            else if (button)
                returnToPanel(button, 0, item.getId());
        }
    }
    AudioController::playSound(world(), Sound::Pop);
    answerLanding(*clicked);
    raiseScore();
}

void WardrobeBox::putOn(const Item& item, bool byClick)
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
    // The order of areaItemList matters: entries 0 and 1 are the areas a kUzun item replaces, and
    // entry 2 is the one that a kAlt or kUst item replaces.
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
        // Taking off the entry 2 piece uncovers the other half too. Putting on a kUst item over it
        // shows the base of kAlt, unless something is worn there.
        showBaseUnlessWorn(group == kAlt ? kUst : kAlt);
    }
    if (side().left && byClick)
        engine::log::info("G: " + group);
    if (SpriteRenderer* area = areaRenderer(group))
    {
        area->sprite = wornSprite(item);
        area->setEnabled(true);
    }
    // Comes last, so the bases under the new item end up hidden whatever the steps above have
    // shown.
    showBases(group, false);
}

void WardrobeBox::buttonScan(const std::string& group, int slot, const std::string& otherwiseGroup,
                             int otherwiseSlot)
{
    for (size_t i = 0; i < itemList.size(); ++i)
    {
        GameObject* content = kFind.object(world(), "Content");
        if (!content || static_cast<int>(i) >= content->childCount())
            return;
        GameObject* button = kFind.object(world(), buttonName(itemList[i].getId()));
        auto* sample = button ? button->getComponent<SampleButton>() : nullptr;
        UiImage* icon = iconOfButton(button);
        // An enabled icon means the item is already in the panel; only those that are out of it
        // need returning.
        if (!sample || !icon || icon->enabled())
            continue;
        // The two groups use different slots, so when one piece of each comes back, neither pushes
        // the other out of uiObjectAnim.
        if (sample->group == group)
            returnToPanel(button, slot, sample->id);
        else if (otherwiseSlot >= 0 && sample->group == otherwiseGroup)
            returnToPanel(button, otherwiseSlot, sample->id);
    }
}

void WardrobeBox::returnToPanel(GameObject* button, int slot, int id)
{
    if (UiImage* icon = iconOfButton(button))
    {
        icon->setEnabled(true);
        setAlpha(*icon, 0);
        // A slot holds one id and a later return overwrites it. The watch list still has the
        // earlier icon, so that one gets back to full alpha too.
        watchIcon(id);
    }
    uiObjectAnim[static_cast<size_t>(slot)] = id;
}

void WardrobeBox::returnDisplaced(const Item& item)
{
    for (const Item& other : itemList)
    {
        if (other.getId() == item.getId() || other.getGroup() != item.getGroup())
            continue;
        GameObject* button = kFind.object(world(), buttonName(other.getId()));
        // After a drag the piece worn before still has its icon off. This gives it back, as the
        // loop in wearClothes does after a click.
        if (button && !shownInPanel(iconOfButton(button)))
            returnToPanel(button, 0, other.getId());
    }
}

// ---------------------------------------------------------------------------------------------------
// Whole outfits

bool WardrobeBox::undress(const std::set<std::string>& keep)
{
    bool tookOff = false;
    for (const AreaItem& entry : areaItemList)
    {
        const Item* worn = itemWithId(entry.id);
        // Skips the groups in keep and the entries whose item is no longer worn, so the result is
        // true only if something really came off.
        SpriteRenderer* area = worn && !keep.count(entry.group) ? wornArea(entry.id) : nullptr;
        if (!area || worn->getGroup() != entry.group)
            continue;
        area->setEnabled(false);
        showBases(entry.group, true);
        tookOff = true;
    }
    for (const Item& item : itemList)
    {
        // Goes by the icons and not by the areas, so an item missing from both the panel and her
        // body is returned as well.
        GameObject* button = keep.count(item.getGroup()) ? nullptr : world().find(buttonName(item.getId()));
        if (button && !shownInPanel(iconOfButton(button)))
            returnToPanel(button, 0, item.getId());
    }
    return tookOff;
}

SpriteRenderer* WardrobeBox::wornArea(int id) const
{
    const Item* item = itemWithId(id);
    const int entry = item ? entryIndex(item->getGroup()) : -1;
    // The id must be the one in its area's entry, and the area's renderer must be on. Entries are
    // not cleared when an item comes off, so either test alone could name a piece that is not
    // worn.
    if (entry < 0 || areaItemList[static_cast<size_t>(entry)].id != id)
        return nullptr;
    GameObject* area = world().find(item->getGroup());
    auto* renderer = area ? area->getComponent<SpriteRenderer>() : nullptr;
    return renderer && renderer->enabled() ? renderer : nullptr;
}

bool WardrobeBox::isMoving() const
{
    return isPlaying(anim);
}

// ---------------------------------------------------------------------------------------------------
// The kept outfit

void WardrobeBox::wearKeptOutfit(WardrobeBox& other)
{
    auto* store = world().service<engine::PreferenceStore>();
    const std::string key = outfitKey(gameObject().name());
    const std::string text = store ? store->getString(key) : std::string();
    if (text.empty())
        return;
    std::string reason;
    std::optional<Outfit> outfit = readOutfit(text, reason);
    if (!outfit)
    {
        kFind.error("the kept outfit '" + key + "' is dropped: " + reason);
        // Text that cannot be read is deleted, so it is not tried and reported again at the next
        // start.
        store->deleteKey(key);
        return;
    }
    for (const auto& [group, name] : outfit->worn)
    {
        // Pieces are kept by name and group and not by id, so a list in a new order still finds
        // them. This box is asked first, then the twin; a piece neither knows is logged and the
        // rest are still worn.
        if (const Item* item = itemNamed(name, group))
            wearAtOnce(*item);
        else if (const Item* otherItem = other.itemNamed(name, group))
            other.wearAtOnce(*otherItem);
        else if (entryIndex(group) < 0 && other.entryIndex(group) < 0)
            kFind.error("the kept outfit's area '" + group + "' is no longer there; dropped");
        else
            kFind.error("the kept item '" + name + "' on '" + group + "' is no longer in the list; dropped");
    }
}

const Item* WardrobeBox::itemNamed(const std::string& name, const std::string& group) const
{
    for (const Item& item : itemList)
        if (item.getName() == name && item.getGroup() == group && entryIndex(group) >= 0)
            return &item;
    return nullptr;
}

void WardrobeBox::wearAtOnce(const Item& item)
{
    SpriteRenderer* area = areaRenderer(item.getGroup());
    engine::SpriteRef sprite = area ? wornSprite(item) : nullptr;
    // The sprite is loaded before anything changes, so a missing one leaves the area, the icon and
    // the entry as they were.
    if (!sprite)
        return;
    area->sprite = sprite;
    area->setEnabled(true);
    showBases(item.getGroup(), false);
    if (UiImage* icon = iconOfItem(item.getId()))
        icon->setEnabled(false);
    areaItemList[static_cast<size_t>(entryIndex(item.getGroup()))].id = item.getId();
}

bool WardrobeBox::collectWorn(Outfit& outfit) const
{
    for (const AreaItem& entry : areaItemList)
    {
        GameObject* area = world().find(entry.group);
        // One area that cannot be found makes the whole outfit unknown, so a half-read one is not
        // saved over the kept one.
        auto* renderer = area ? area->getComponent<SpriteRenderer>() : nullptr;
        if (!renderer)
            return false;
        const Item* worn = itemWithId(entry.id);
        if (renderer->enabled() && worn && worn->getGroup() == entry.group)
            outfit.worn[entry.group] = worn->getName();
    }
    return true;
}

const Outfit* WardrobeBox::wornOutfit()
{
    // The left box holds the result for both and the right one passes the question on.
    WardrobeBox* left = side().left ? this : twin();
    if (left != this)
        return left ? left->wornOutfit() : nullptr;
    WardrobeBox* right = twin();
    // The areas are read at most once a frame. A change made after that reading shows in the next
    // frame, which also rewrites the outfit behind the returned pointer.
    if (wornFrame_ != world().frameCount())
    {
        wornFrame_ = world().frameCount();
        worn_ = {};
        wornKnown_ = right && collectWorn(worn_) && right->collectWorn(worn_);
    }
    return wornKnown_ ? &worn_ : nullptr;
}

void WardrobeBox::putBackKeptOutfit()
{
    WardrobeBox* other = side().left && !outfitWorn_ ? twin() : nullptr;
    if (!other || !other->ready() || !world().service<engine::PreferenceStore>())
        return;
    wearKeptOutfit(*other);
    // Set even if nothing was kept. keepOutfit waits for this flag, so the starting clothes cannot
    // overwrite a kept outfit before it has been put back.
    outfitWorn_ = true;
}

void WardrobeBox::keepOutfit()
{
    WardrobeBox* other = side().left && outfitWorn_ ? twin() : nullptr;
    auto* store = world().service<engine::PreferenceStore>();
    // An item in the finger or gliding is not worn, so saving waits until both boxes are at rest.
    if (!other || !other->ready() || !store || pullObject != 0 || other->pullObject != 0)
        return;
    const Outfit* outfit = wornOutfit();
    if (!outfit)
        return;
    const std::string key = outfitKey(gameObject().name());
    const std::string text = writeOutfit(*outfit);
    // Without a stored outfit there is nothing to empty. If one exists, an empty outfit is still
    // written, so undressing is remembered.
    if (outfit->worn.empty() && !store->hasKey(key))
        return;
    // This runs every frame, so the store is written only when the text differs.
    if (store->getString(key) != text)
        store->setString(key, text);
}
