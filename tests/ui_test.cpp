// The UI toolkit: canvas placement, layout rectangles, grid layout, group opacity, images, and the
// pointer events and scrolling that the event system drives from engine::Input.
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ClipRect.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/PointerEvent.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiImage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace
{

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kNear = 1e-3f;

/// Writes every pointer event it gets into a shared journal as "label:event".
class PointerProbe : public Component
{
  public:
    std::vector<std::string>* journal = nullptr;
    std::string label;
    void note(const char* what)
    {
        if (journal)
            journal->push_back(label + ":" + what);
    }
    bool onPointerDown(const PointerEvent&) override
    {
        note("down");
        return true;
    }
    bool onPointerUp(const PointerEvent&) override
    {
        note("up");
        return true;
    }
    bool onPointerEnter(const PointerEvent&) override
    {
        note("enter");
        return true;
    }
    bool onPointerExit(const PointerEvent&) override
    {
        note("exit");
        return true;
    }
    bool onPointerClick(const PointerEvent&) override
    {
        note("click");
        return true;
    }
};

/// A component that handles no pointer event (like a clip player on a control's child).
class Bystander : public Component
{
};

/// Looks at every press but declines it, so the press goes on up to the parents.
class PressWatcher : public Component
{
  public:
    int presses = 0;
    bool onPointerDown(const PointerEvent&) override
    {
        ++presses;
        return false;
    }
};

/// Counts the frame steps that reach it.
class StepCounter : public Component
{
  public:
    int updates = 0;
    void update() override { ++updates; }
};

SpriteRef makeSprite(int width, int height)
{
    auto image = std::make_shared<Image>(Image{width, height, {}});
    return spriteFromImage("test", image, {0, 0, float(width), float(height)}, {0.5f, 0.5f});
}

/// A 1920 x 1080 screen (one pixel per canvas unit), the main camera at (0, 0, −10) with half-height 5,
/// a screen canvas and the event system.
class UiWorld : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        world.setScreen({1920, 1080});
        cameraObject = world.createObject("Main Camera");
        cameraObject->setTag("MainCamera");
        cameraObject->transform().setLocalPosition({0, 0, -10});
        camera = cameraObject->addComponent<Camera>();
        canvas = makeCanvas("Canvas", 14);
        world.addSystem(std::make_unique<EventSystem>());
        events = world.system<EventSystem>();
    }

    GameObject* makeCanvas(const std::string& name, int order)
    {
        GameObject* object = world.createObject(name);
        object->addComponent<RectTransform>();
        object->addComponent<Canvas>()->sortingOrder = order;
        return object;
    }

    /// A rectangle of a size at an anchored position (centred anchors and pivot).
    RectTransform* makeRect(GameObject* parent, const std::string& name, Vec2 size, Vec2 at = {})
    {
        GameObject* object = world.createObject(name, parent);
        auto* rect = object->addComponent<RectTransform>();
        rect->setSizeDelta(size);
        rect->setAnchoredPosition(at);
        return rect;
    }

    /// A rectangle with a raycast image.
    GameObject* makeImage(GameObject* parent, const std::string& name, Vec2 size, Vec2 at = {})
    {
        GameObject* object = &makeRect(parent, name, size, at)->gameObject();
        object->addComponent<UiImage>();
        return object;
    }

    Button* makeButton(GameObject* parent, const std::string& name, Vec2 size, Vec2 at, int& clicks)
    {
        GameObject* object = makeImage(parent, name, size, at);
        auto* button = object->addComponent<Button>();
        button->onClick.add(*button, [&clicks] { ++clicks; });
        return button;
    }

    PointerProbe* addProbe(GameObject* object, const std::string& label)
    {
        auto* probe = object->addComponent<PointerProbe>();
        probe->journal = &journal;
        probe->label = label;
        return probe;
    }

    /// Screen pixel of a canvas point (canvas centre at the screen centre, 1 px per unit).
    static Vec2 px(Vec2 canvasPoint) { return {960 + canvasPoint.x, 540 + canvasPoint.y}; }

    void down(Vec2 canvasPoint)
    {
        world.input().push({PointerInput::Kind::Down, 0, px(canvasPoint)});
        world.step(kFrame);
    }
    void moveTo(Vec2 canvasPoint)
    {
        world.input().push({PointerInput::Kind::Move, 0, px(canvasPoint)});
        world.step(kFrame);
    }
    void up(Vec2 canvasPoint)
    {
        world.input().push({PointerInput::Kind::Up, 0, px(canvasPoint)});
        world.step(kFrame);
    }
    void tap(Vec2 canvasPoint)
    {
        down(canvasPoint);
        up(canvasPoint);
    }

    World world;
    GameObject* cameraObject = nullptr;
    Camera* camera = nullptr;
    GameObject* canvas = nullptr;
    EventSystem* events = nullptr;
    std::vector<std::string> journal;
};

void expectNear(Vec3 actual, Vec3 expected)
{
    EXPECT_NEAR(actual.x, expected.x, kNear);
    EXPECT_NEAR(actual.y, expected.y, kNear);
    EXPECT_NEAR(actual.z, expected.z, kNear);
}

void expectNear(Vec2 actual, Vec2 expected)
{
    EXPECT_NEAR(actual.x, expected.x, kNear);
    EXPECT_NEAR(actual.y, expected.y, kNear);
}

} // namespace

// ---- canvas and rectangles ----

TEST_F(UiWorld, UiCanvasFollowsTheCameraAndSpansTheScreenAtAnyAspect)
{
    struct Case
    {
        Screen screen;
        float canvasWidth;
    };
    for (Case c : {Case{{1920, 1080}, 1920}, Case{{1024, 768}, 1440}, Case{{2520, 1080}, 2520}})
    {
        SCOPED_TRACE(c.screen.width);
        world.setScreen(c.screen);
        RectTransform* edge = makeRect(canvas, "edge", {100, 100});
        edge->setAnchorMin({1, 0.5f});
        edge->setAnchorMax({1, 0.5f});
        edge->setAnchoredPosition({-50, 0});
        cameraObject->transform().setLocalPosition({2, 1, -10});
        world.step(kFrame);

        auto* rect = canvas->getComponent<RectTransform>();
        expectNear(rect->size(), {c.canvasWidth, 1080});
        expectNear(canvas->transform().position(), {2, 1, 0});
        EXPECT_NEAR(canvas->transform().localScale().x, 10.0f / 1080, 1e-7);
        EXPECT_NEAR(canvas->getComponent<Canvas>()->worldUnitsPerCanvasUnit(), 10.0f / 1080, 1e-7);
        // The right edge of the view is at camera x + 5 × aspect; the rectangle's centre 50 units inside.
        float aspect = float(c.screen.width) / float(c.screen.height);
        expectNear(edge->transform().position(), {2 + 5 * aspect - 50 * 10.0f / 1080, 1, 0});
        expectNear(
            EventSystem::screenCenter(*edge),
            {float(c.screen.width) - 50 * float(c.screen.height) / 1080.0f, float(c.screen.height) / 2.0f});
        // Drawing places the canvas again: a camera moved late in the frame is followed at once.
        cameraObject->transform().setLocalPosition({-2, 0, -10});
        DrawQuad unused;
        EXPECT_FALSE(canvas->getComponent<Canvas>()->buildQuad(unused));
        expectNear(canvas->transform().position(), {-2, 0, 0});
        world.destroy(&edge->gameObject());
    }
}

TEST_F(UiWorld, UiAnchoredPositionAndTransformStayConsistentBothWays)
{
    RectTransform* panel = makeRect(canvas, "panel", {400, 300});
    RectTransform* rect = makeRect(&panel->gameObject(), "rect", {100, 50});
    rect->setAnchorMin({0, 1});
    rect->setAnchorMax({0, 1});
    rect->setAnchoredPosition({60, -40});
    // The anchor is the panel's top-left corner (−200, 150) in the panel's units.
    expectNear(rect->transform().localPosition(), {-140, 110, 0});

    rect->transform().setPosition({1, 2, 0});
    Vec3 local = panel->transform().inverseTransformPoint({1, 2, 0});
    expectNear(rect->anchoredPosition(), {local.x + 200, local.y - 150});
    expectNear(rect->transform().position(), {1, 2, 0});

    // A resized parent moves its anchored children along with the anchor.
    panel->setSizeDelta({600, 300});
    rect->setAnchoredPosition({60, -40});
    expectNear(rect->transform().localPosition(), {-240, 110, 0});
}

TEST_F(UiWorld, UiPivotChangeKeepsThePositionAndMovesTheRectangle)
{
    RectTransform* rect = makeRect(canvas, "play", {200, 100}, {30, 40});
    rect->transform().setLocalScale({0.5f, 0.5f, 1});
    Vec3 before = rect->transform().position();

    rect->setPivot({0, 1});
    expectNear(rect->transform().position(), before);
    EXPECT_EQ(rect->rect(), (Rect{0, -100, 200, 100}));
    expectNear(rect->worldCorners()[3], before);

    // Shifting the world position afterwards (as a pivot helper does) is read back as anchored position.
    Vec3 shifted = before + Vec3{-4.485f, 4.485f, 0};
    rect->transform().setPosition({shifted.x, shifted.y, 0});
    expectNear(rect->transform().position(), {shifted.x, shifted.y, 0});
    expectNear(rect->anchoredPosition(), {30 - 4.485f * 108, 40 + 4.485f * 108});

    rect->setPivot({0.5f, 0.5f});
    rect->transform().setPosition(before);
    EXPECT_EQ(rect->rect(), (Rect{-100, -50, 200, 100}));
    expectNear(rect->anchoredPosition(), {30, 40});
}

TEST_F(UiWorld, UiStretchedAnchorsTakeTheirSizeFromTheParent)
{
    RectTransform* panel = makeRect(canvas, "panel", {400, 300});
    RectTransform* fill = makeRect(&panel->gameObject(), "fill", {-20, -10});
    fill->setAnchorMin({0, 0});
    fill->setAnchorMax({1, 0.5f});
    fill->setAnchoredPosition({0, 0});
    expectNear(fill->size(), {380, 140});
    // The reference point is the middle of the anchored span: (0, −75) in the panel.
    expectNear(fill->transform().localPosition(), {0, -75, 0});
    fill->setSize({100, 100});
    expectNear(fill->sizeDelta(), {-300, -50});
}

TEST_F(UiWorld, UiSceneFieldsApplyInAnyOrderWhenTheRectangleWakes)
{
    const TypeInfo* type = TypeRegistry::instance().find("RectTransform");
    ASSERT_NE(type, nullptr);
    RectTransform* panel = makeRect(canvas, "panel", {400, 300});
    GameObject* object = world.createObject("loaded", &panel->gameObject());
    object->transform().setLocalPosition({5, 5, 3});
    auto component = createComponent("RectTransform");
    LoadContext context(world, "test.json");
    // Anchored position first, then the anchors and pivot it is measured against.
    type->field("anchoredPosition")->read(*component, Value::array({10, -20}), context);
    type->field("pivot")->read(*component, Value::array({0, 1}), context);
    type->field("anchorMin")->read(*component, Value::array({0, 1}), context);
    type->field("anchorMax")->read(*component, Value::array({1, 1}), context);
    type->field("sizeDelta")->read(*component, Value::array({0, 50}), context);
    auto* rect = static_cast<RectTransform*>(object->attach(std::move(component)));

    // Reference: the top edge at pivot x 0, the panel's top-left corner (−200, 150).
    expectNear(object->transform().localPosition(), {-190, 130, 3});
    expectNear(rect->size(), {400, 50});
    EXPECT_EQ(dumpFields(*rect)["anchoredPosition"], (Value::array({10.0f, -20.0f})));

    // Without an anchored position in the file the object's position is kept.
    GameObject* placed = world.createObject("placed", &panel->gameObject());
    placed->transform().setLocalPosition({7, 8, 0});
    auto* plain = static_cast<RectTransform*>(placed->attach(createComponent("RectTransform")));
    expectNear(placed->transform().localPosition(), {7, 8, 0});
    expectNear(plain->anchoredPosition(), {7, 8});
    // One at the parent's origin starts at its anchor, like a fresh rectangle.
    auto topLeft = createComponent("RectTransform");
    type->field("anchorMin")->read(*topLeft, Value::array({0, 1}), context);
    type->field("anchorMax")->read(*topLeft, Value::array({0, 1}), context);
    GameObject* fresh = world.createObject("fresh", &panel->gameObject());
    fresh->attach(std::move(topLeft));
    expectNear(fresh->transform().localPosition(), {-200, 150, 0});
}

TEST_F(UiWorld, UiGridPlacesActiveChildrenInTwoColumnsAndSizesTheContent)
{
    RectTransform* content = makeRect(canvas, "Content", {300, 10});
    content->setPivot({0.5f, 1});
    auto* grid = content->gameObject().addComponent<GridLayoutGroup>();
    grid->cellSize = {100, 80};
    grid->spacing = {10, 20};
    grid->padding = {5, 5, 15, 25};
    grid->constraintCount = 2;
    std::vector<RectTransform*> cells;
    for (int i = 0; i < 6; ++i)
        cells.push_back(makeRect(&content->gameObject(), "cell" + std::to_string(i), {30, 30}, {500, 500}));
    cells[2]->gameObject().setActive(false);
    world.step(kFrame);

    // Five active cells: three rows.
    EXPECT_NEAR(content->size().y, 15 + 3 * 80 + 2 * 20 + 25, kNear);
    EXPECT_NEAR(grid->preferredHeight(), 320, kNear);
    Rect area = content->rect();
    struct Expected
    {
        int cell, column, row;
    };
    for (Expected e :
         {Expected{0, 0, 0}, Expected{1, 1, 0}, Expected{3, 0, 1}, Expected{4, 1, 1}, Expected{5, 0, 2}})
    {
        SCOPED_TRACE(e.cell);
        RectTransform* cell = cells[size_t(e.cell)];
        expectNear(cell->size(), {100, 80});
        Vec3 corner = content->transform().inverseTransformPoint(cell->worldCorners()[3]);
        expectNear(corner.xy(),
                   {area.x + 5 + float(e.column) * 110.0f, area.yMax() - 15 - float(e.row) * 100.0f});
    }

    cells[2]->gameObject().setActive(true);
    world.step(kFrame);
    EXPECT_NEAR(content->size().y, 320, kNear);
    grid->constraintCount = 3;
    grid->layout();
    EXPECT_NEAR(content->size().y, 15 + 2 * 80 + 20 + 25, kNear);
}

// ---- images ----

TEST_F(UiWorld, UiImageQuadTakesTheGroupAlphasAndTheCanvasOrder)
{
    GameObject* box = &makeRect(canvas, "box", {400, 400})->gameObject();
    GameObject* inner = &makeRect(box, "inner", {200, 200})->gameObject();
    auto* outerGroup = box->addComponent<CanvasGroup>();
    outerGroup->alpha = 0.5f;
    inner->addComponent<CanvasGroup>()->alpha = 0.5f;
    GameObject* icon = makeImage(inner, "icon", {108, 54}, {54, 0});
    auto* image = icon->getComponent<UiImage>();
    image->sprite = makeSprite(10, 10);
    image->color = {1, 0.5f, 1, 0.8f};
    world.step(kFrame);

    DrawQuad quad;
    ASSERT_TRUE(image->buildQuad(quad));
    EXPECT_EQ(image->drawOrder(), 14);
    EXPECT_NEAR(quad.color.a, 0.2f, 1e-6);
    EXPECT_NEAR(quad.color.g, 0.5f, 1e-6);
    // 108 canvas units are one world unit: the quad spans x 0..1, y −0.25..0.25.
    expectNear(quad.corners[0], {0, -0.25f, 0});
    expectNear(quad.corners[2], {1, 0.25f, 0});

    image->preserveAspect = true;
    ASSERT_TRUE(image->buildQuad(quad));
    expectNear(quad.corners[0], {0.25f, -0.25f, 0});
    expectNear(quad.corners[2], {0.75f, 0.25f, 0});

    outerGroup->alpha = 0;
    EXPECT_FALSE(image->buildQuad(quad));
    EXPECT_EQ(image->drawnColor().a, 0);
    outerGroup->setEnabled(false);
    EXPECT_NEAR(image->drawnColor().a, 0.4f, 1e-6);
    image->sprite = nullptr;
    EXPECT_FALSE(image->buildQuad(quad));
}

TEST_F(UiWorld, UiSetNativeSizeUsesTheSpritesSourceSize)
{
    RectTransform* rect = makeRect(canvas, "icon", {300, 300});
    rect->setAnchorMin({0, 0});
    rect->setAnchorMax({1, 1});
    auto* image = rect->gameObject().addComponent<UiImage>();
    image->setNativeSize();
    expectNear(rect->sizeDelta(), {300, 300});

    image->sprite = makeSprite(37, 20);
    image->setNativeSize();
    expectNear(rect->size(), {37, 20});
    EXPECT_EQ(rect->anchorMax(), (Vec2{0, 0}));
    EXPECT_EQ(TypeRegistry::instance().of<UiImage>()->name, "Image");
}

// ---- pointer events ----

TEST_F(UiWorld, UiClickGoesToTheTopMostControlAndOnlyWhenReleasedOverIt)
{
    int lowClicks = 0, highClicks = 0, otherCanvasClicks = 0;
    makeButton(canvas, "low", {200, 200}, {0, 0}, lowClicks);
    makeButton(canvas, "high", {200, 200}, {100, 0}, highClicks);
    // A canvas with a higher order, earlier in scene order, still wins where it overlaps.
    GameObject* front = makeCanvas("front", 20);
    world.setScreen({1920, 1080});
    Button* frontButton = makeButton(front, "front", {100, 100}, {-400, 0}, otherCanvasClicks);
    makeButton(canvas, "under", {100, 100}, {-400, 0}, lowClicks);
    world.step(kFrame);

    tap({150, 0});
    EXPECT_EQ(highClicks, 1);
    tap({-50, 0});
    EXPECT_EQ(lowClicks, 1);
    tap({50, 0});
    EXPECT_EQ(highClicks, 2);
    tap({-400, 0});
    EXPECT_EQ(otherCanvasClicks, 1);
    EXPECT_EQ(lowClicks, 1);

    // Released elsewhere: no click; back over it before release: a click.
    down({150, 0});
    moveTo({600, 0});
    up({600, 0});
    EXPECT_EQ(highClicks, 2);
    down({150, 0});
    moveTo({-50, 0});
    up({-50, 0});
    EXPECT_EQ(highClicks, 2);
    EXPECT_EQ(lowClicks, 1);
    down({150, 0});
    moveTo({600, 0});
    moveTo({160, 10});
    up({160, 10});
    EXPECT_EQ(highClicks, 3);

    // No scroll view takes the drag: a long move still clicks where it ends on the control.
    down({-430, 0});
    moveTo({-370, 30});
    up({-370, 30});
    EXPECT_EQ(otherCanvasClicks, 2);
    EXPECT_EQ(frontButton->pressed(), false);
}

TEST_F(UiWorld, UiAControlShrunkToNothingCatchesNoTouch)
{
    int hiddenClicks = 0, underClicks = 0;
    makeButton(canvas, "under", {300, 300}, {0, 0}, underClicks);
    Button* shrunk = makeButton(canvas, "shrunk", {300, 300}, {0, 0}, hiddenClicks);
    world.step(kFrame);
    tap({0, 0});
    EXPECT_EQ(hiddenClicks, 1);
    shrunk->transform().setLocalScale({0, 0, 1});
    tap({0, 0});
    tap({400, 300});
    EXPECT_EQ(hiddenClicks, 1);
    EXPECT_EQ(underClicks, 1);
}

TEST_F(UiWorld, UiDisabledOrNonInteractableButtonsDoNotClick)
{
    int clicks = 0;
    Button* button = makeButton(canvas, "button", {200, 200}, {0, 0}, clicks);
    world.step(kFrame);

    button->setEnabled(false);
    tap({0, 0});
    button->click();
    EXPECT_EQ(clicks, 0);
    button->setEnabled(true);
    button->interactable = false;
    tap({0, 0});
    EXPECT_EQ(clicks, 0);
    button->interactable = true;
    auto* group = canvas->addComponent<CanvasGroup>();
    group->interactable = false;
    tap({0, 0});
    EXPECT_EQ(clicks, 0);
    group->interactable = true;
    tap({0, 0});
    EXPECT_EQ(clicks, 1);

    // While pressed, the button's image is tinted; released, it is not.
    down({0, 0});
    EXPECT_TRUE(button->pressed());
    EXPECT_EQ(button->gameObject().getComponent<UiImage>()->tint(), button->pressedColor);
    up({0, 0});
    EXPECT_EQ(button->gameObject().getComponent<UiImage>()->tint(), Color{});
}

TEST_F(UiWorld, UiBackKeyClicksTheBackControlOnceInTheNextFrameAfterItsStarts)
{
    struct StartProbe : Component
    {
        bool started = false;
        void start() override { started = true; }
    };
    int clicks = 0;
    Button* back = makeButton(canvas, "back", {100, 100}, {300, 300}, clicks);
    back->gameObject().setTag("BackControl");
    world.step(kFrame);
    auto* late = world.createObject("late")->addComponent<StartProbe>();
    bool startedBeforeTheClick = false;
    back->onClick.add(*back, [&] { startedBeforeTheClick = late->started; });

    world.input().pushBack();
    EXPECT_EQ(clicks, 0) << "not before the next frame";
    world.step(kFrame);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(startedBeforeTheClick) << "a scene loaded in the frame before has started";
    world.step(kFrame);
    EXPECT_EQ(clicks, 1) << "once per press";
}

TEST_F(UiWorld, UiBackKeyClicksTheBackControlOfTheTopMostCanvas)
{
    int roomClicks = 0;
    int pageClicks = 0;
    Button* room = makeButton(canvas, "room back", {100, 100}, {-300, 0}, roomClicks);
    room->gameObject().setTag("BackControl");
    GameObject* page = makeCanvas("Page", 40);
    Button* close = makeButton(page, "page close", {100, 100}, {300, 0}, pageClicks);
    close->gameObject().setTag("BackControl");
    world.step(kFrame);

    world.input().pushBack();
    world.step(kFrame);
    EXPECT_EQ(pageClicks, 1) << "a page over the room is closed first";
    EXPECT_EQ(roomClicks, 0);

    page->setActive(false);
    world.input().pushBack();
    world.step(kFrame);
    EXPECT_EQ(roomClicks, 1) << "with the page gone the room's back control acts";
    EXPECT_EQ(pageClicks, 1);
}

TEST_F(UiWorld, UiEventsClimbToTheFirstObjectThatHandlesThem)
{
    int clicks = 0;
    Button* button = makeButton(canvas, "button", {300, 300}, {0, 0}, clicks);
    GameObject* icon = makeImage(&button->gameObject(), "icon", {100, 100}, {0, 0});
    icon->addComponent<Bystander>();
    GameObject* badge = makeImage(&button->gameObject(), "badge", {50, 50}, {120, 120});
    addProbe(badge, "badge");
    addProbe(&button->gameObject(), "button");
    world.step(kFrame);

    tap({0, 0});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(journal, (std::vector<std::string>{"button:enter", "button:down", "button:up", "button:click",
                                                 "button:exit"}));

    // The badge handles the press itself, so the button behind it is not clicked; both see enter/exit.
    journal.clear();
    tap({120, 120});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(journal, (std::vector<std::string>{"badge:enter", "button:enter", "badge:down", "badge:up",
                                                 "badge:click", "badge:exit", "button:exit"}));
}

TEST_F(UiWorld, UiAHookThatDeclinesPassesTheEventOn)
{
    int clicks = 0;
    Button* button = makeButton(canvas, "button", {300, 300}, {0, 0}, clicks);
    GameObject* icon = makeImage(&button->gameObject(), "icon", {100, 100}, {0, 0});
    auto* watcher = icon->addComponent<PressWatcher>();
    world.step(kFrame);

    tap({0, 0});
    EXPECT_EQ(watcher->presses, 1);
    EXPECT_EQ(clicks, 1) << "the button behind took the press the icon declined";
}

TEST_F(UiWorld, UiEnterAndExitFollowTheHeldPointerAcrossOverlappingControls)
{
    GameObject* a = makeImage(canvas, "a", {200, 200}, {0, 0});
    GameObject* b = makeImage(canvas, "b", {200, 200}, {150, 0});
    addProbe(a, "a");
    addProbe(b, "b");
    world.step(kFrame);

    // Not held: a pointer over the controls sends nothing (touch screens do not hover).
    world.input().push({PointerInput::Kind::Move, 0, px({0, 0})});
    world.step(kFrame);
    EXPECT_TRUE(journal.empty());

    down({-50, 0});
    moveTo({100, 0}); // b lies on top where they overlap
    moveTo({300, 0});
    moveTo({700, 0});
    moveTo({-20, 0});
    up({-20, 0});
    EXPECT_EQ(journal, (std::vector<std::string>{"a:enter", "a:down", "a:exit", "b:enter", "b:exit",
                                                 "a:enter", "a:up", "a:click", "a:exit"}));
}

TEST_F(UiWorld, UiFullScreenBlockerStopsEverythingUnderIt)
{
    int clicks = 0;
    makeButton(canvas, "button", {200, 200}, {0, 0}, clicks);
    GameObject* page = makeCanvas("page", 40);
    RectTransform* blocker = makeRect(page, "blocker", {0, 0});
    blocker->setAnchorMin({0, 0});
    blocker->setAnchorMax({1, 1});
    blocker->gameObject().addComponent<UiImage>()->color = {1, 1, 1, 0};
    world.step(kFrame);

    down({0, 0});
    EXPECT_TRUE(events->isPointerOverUi());
    up({0, 0});
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(EventSystem::raycast(world, px({900, 500}))->gameObject().name(), "blocker");

    page->setActive(false);
    tap({0, 0});
    EXPECT_EQ(clicks, 1);
    blocker->gameObject().getComponent<UiImage>()->raycastTarget = false;
    page->setActive(true);
    tap({0, 0});
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(EventSystem::raycast(world, px({900, 500})), nullptr);
}

// ---- scroll views ----

class UiScroll : public UiWorld
{
  protected:
    void SetUp() override
    {
        UiWorld::SetUp();
        GameObject* view = makeImage(canvas, "scroll", {400, 300}, {0, 0});
        scroll = view->addComponent<ScrollRect>();
        RectTransform* contentRect = makeRect(view, "Content", {400, 0});
        contentRect->setAnchorMin({0, 1});
        contentRect->setAnchorMax({1, 1});
        contentRect->setPivot({0.5f, 1});
        contentRect->setAnchoredPosition({0, 0});
        contentRect->setSizeDelta({0, 0});
        auto* grid = contentRect->gameObject().addComponent<GridLayoutGroup>();
        grid->cellSize = {200, 100};
        grid->constraintCount = 2;
        for (int i = 0; i < 10; ++i)
            makeButton(&contentRect->gameObject(), "Button" + std::to_string(i), {10, 10}, {}, clicks);
        scroll->content = contentRect;
        GameObject* barObject = &makeRect(canvas, "bar", {20, 300}, {220, 0})->gameObject();
        bar = barObject->addComponent<Scrollbar>();
        RectTransform* handle = makeRect(barObject, "handle", {0, 0});
        handle->setAnchorMin({0, 0});
        handle->setAnchorMax({1, 1});
        bar->handleRect = handle;
        scroll->verticalScrollbar = bar;
        scroll->onValueChanged.add(*scroll, [this] { ++changes; });
        content = contentRect;
        world.step(kFrame);
    }

    /// How far the content has moved up from its top position, canvas units.
    float scrolled() const { return content->anchoredPosition().y; }

    ScrollRect* scroll = nullptr;
    Scrollbar* bar = nullptr;
    RectTransform* content = nullptr;
    int clicks = 0;
    int changes = 0;
};

TEST_F(UiScroll, UiScrollDragMovesTheContentCancelsTheClickAndStopsAtTheEnds)
{
    // Five rows of 100 in a 300 high view: 200 units to scroll.
    EXPECT_NEAR(content->size().y, 500, kNear);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1, kNear);
    EXPECT_NEAR(bar->size, 0.6f, kNear);

    down({-100, 0});
    moveTo({-100, 20}); // past the threshold: the drag begins here
    moveTo({-100, 120});
    EXPECT_NEAR(scrolled(), 100, kNear);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.5f, kNear);
    EXPECT_NEAR(bar->value, 0.5f, kNear);
    EXPECT_GT(changes, 0);
    EXPECT_TRUE(scroll->dragging());
    moveTo({-100, 600});
    EXPECT_NEAR(scrolled(), 200, kNear);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0, kNear);
    up({-100, 600});
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(scroll->dragging());

    moveTo({0, 0});
    down({-100, 100});
    moveTo({-100, 80});
    moveTo({-100, -900});
    up({-100, -900});
    EXPECT_NEAR(scrolled(), 0, kNear);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1, kNear);
    EXPECT_EQ(clicks, 0);

    // A press that stays put still clicks the button inside the scroll view.
    tap({-100, 100});
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiScroll, UiScrollFlickCoastsSlowsDownAndStopsAtTheEnd)
{
    down({0, -100});
    for (int i = 1; i <= 4; ++i)
        moveTo({0, -100 + 15.0f * float(i)});
    up({0, -40});
    float released = scrolled();
    EXPECT_GT(scroll->velocity().y, 100);

    float lastSpeed = scroll->velocity().y;
    world.step(kFrame);
    EXPECT_GT(scrolled(), released);
    EXPECT_LT(scroll->velocity().y, lastSpeed);
    for (int i = 0; i < 600 && scroll->velocity().y != 0; ++i)
        world.step(kFrame);
    EXPECT_EQ(scroll->velocity().y, 0);
    float rest = scrolled();
    EXPECT_GT(rest, released);
    EXPECT_LE(rest, 200 + kNear);

    // A hard flick runs into the end and stops exactly there.
    down({0, -140});
    for (int i = 1; i <= 5; ++i)
        moveTo({0, -140 + 40.0f * float(i)});
    up({0, 60});
    for (int i = 0; i < 600 && scroll->velocity().y != 0; ++i)
        world.step(kFrame);
    EXPECT_NEAR(scrolled(), 200, kNear);
    EXPECT_NEAR(bar->value, 0, kNear);
    EXPECT_EQ(clicks, 0);
}

TEST_F(UiScroll, UiScrollDisabledDoesNotScrollAndWheelScrollsOverIt)
{
    scroll->setEnabled(false);
    down({0, 0});
    moveTo({0, 20});
    moveTo({0, 150});
    EXPECT_NEAR(scrolled(), 0, kNear);
    // Switched back on during the same press: the press is not a drag of the scroll view.
    scroll->setEnabled(true);
    moveTo({0, 200});
    up({0, 200});
    EXPECT_NEAR(scrolled(), 0, kNear);

    // Disabled during a drag: it stops at once, also its coasting.
    down({0, -100});
    moveTo({0, -80});
    moveTo({0, -20});
    EXPECT_NEAR(scrolled(), 60, kNear);
    scroll->setEnabled(false);
    moveTo({0, 40});
    up({0, 40});
    scroll->setEnabled(true);
    world.step(kFrame);
    EXPECT_NEAR(scrolled(), 60, kNear);
    EXPECT_EQ(scroll->velocity(), Vec2{});

    // Switched off after the press began (a long press took the item out): the press still turns into
    // a drag past the threshold, so it no longer clicks the button, and nothing scrolls.
    down({-100, 100});
    scroll->setEnabled(false);
    moveTo({-100, 140});
    moveTo({-100, 100});
    scroll->setEnabled(true);
    up({-100, 100});
    EXPECT_NEAR(scrolled(), 60, kNear);
    EXPECT_EQ(clicks, 0);

    world.input().pushWheel(-1, px({0, 0}));
    world.step(kFrame);
    EXPECT_NEAR(scrolled(), 180, kNear);
    world.input().pushWheel(-1, px({0, 0}));
    world.step(kFrame);
    EXPECT_NEAR(scrolled(), 200, kNear);
    world.input().pushWheel(1, px({600, 0})); // not over the scroll view
    world.step(kFrame);
    EXPECT_NEAR(scrolled(), 200, kNear);
    world.input().pinchEmulation = true;
    world.input().pushWheel(1, px({0, 0}));
    world.step(kFrame);
    EXPECT_NEAR(scrolled(), 200, kNear);
    world.input().pinchEmulation = false;
    world.input().pushWheel(1, px({0, 0}));
    world.step(kFrame);
    EXPECT_NEAR(scrolled(), 80, kNear);
    EXPECT_EQ(clicks, 0);
}

TEST_F(UiScroll, UiClipShowsAndHitsOnlyWhatIsInsideAndPutsWhollyHiddenCellsToSleep)
{
    scroll->inertia = false;
    auto* clip = scroll->gameObject().addComponent<ClipRect>();
    clip->cells = content;
    auto cell = [this](int i) { return world.find("Button" + std::to_string(i)); };
    auto asleep = [&]
    {
        std::string rows;
        for (int i = 0; i < 10; ++i)
            rows += cell(i)->asleep() ? 'z' : '-';
        return rows;
    };
    auto* counter = cell(8)->addComponent<StepCounter>();
    cell(0)->getComponent<UiImage>()->sprite = makeSprite(10, 10);
    world.step(kFrame);
    world.step(kFrame);

    // Rows of 100 below the view's top edge (canvas y 150): rows 3 and 4 are out of the 300 high view.
    EXPECT_EQ(asleep(), "------zzzz");
    int stepped = counter->updates;
    world.step(kFrame);
    EXPECT_EQ(counter->updates, stepped);
    tap({-100, -200}); // where cell 6 lies, below the view
    EXPECT_EQ(clicks, 0);

    // Scrolled by half a row: row 0 shows its lower half, row 3 its upper half.
    down({-100, 0});
    moveTo({-100, 20});
    moveTo({-100, 70});
    up({-100, 70});
    EXPECT_NEAR(scrolled(), 50, kNear);
    EXPECT_EQ(asleep(), "--------zz");
    tap({-100, 175}); // cell 0's hidden half
    EXPECT_EQ(clicks, 0);
    tap({-100, 125});
    EXPECT_EQ(clicks, 1);
    DrawQuad quad;
    ASSERT_TRUE(cell(0)->getComponent<UiImage>()->buildQuad(quad));
    ASSERT_TRUE(quad.clip.has_value());
    EXPECT_NEAR(quad.clip->y, -150 / 108.0f, kNear);
    EXPECT_NEAR(quad.clip->yMax(), 150 / 108.0f, kNear);

    // At the end the first two rows sleep (row 1 only touches the view's edge) and the last ones wake.
    down({-100, -100});
    moveTo({-100, -80});
    moveTo({-100, 200});
    up({-100, 200});
    EXPECT_NEAR(scrolled(), 200, kNear);
    EXPECT_EQ(asleep(), "zzzz------");
    EXPECT_GT(counter->updates, 0);

    // Switched off, the clip wakes every cell and clips nothing.
    clip->setEnabled(false);
    EXPECT_EQ(asleep(), "----------");
    ASSERT_TRUE(cell(0)->getComponent<UiImage>()->buildQuad(quad));
    EXPECT_FALSE(quad.clip.has_value());
}
