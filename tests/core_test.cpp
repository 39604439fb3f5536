// Contracts of the scene graph, components, routines and input that the game code relies on.
#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

using namespace engine;

namespace
{

/// Records its lifecycle calls into a shared journal.
class Probe : public Component
{
  public:
    // Belongs to the test and is shared by its probes, so one list shows the order of calls across
    // objects. A probe without a journal stays silent.
    std::vector<std::string>* journal = nullptr;
    std::string label;
    int updates = 0;
    // Lets a test act in the middle of a frame, while other components still wait for their start.
    std::function<void(Probe&)> onStart;

    void note(const std::string& what)
    {
        if (journal)
            journal->push_back(label + ":" + what);
    }
    void awake() override { note("awake"); }
    void start() override
    {
        note("start");
        // Calling an empty std::function throws, so a probe without a hook has to skip it.
        if (onStart)
            onStart(*this);
    }
    // Counted but not journaled, so the last journal entries remain lifecycle calls however many
    // frames have passed.
    void update() override { ++updates; }
    void onEnable() override { note("enable"); }
    void onDisable() override { note("disable"); }
    void onDestroy() override { note("destroy"); }

    static void describe(TypeBuilder<Probe>& type)
    {
        type.field("label", &Probe::label).field("updates", &Probe::updates);
    }
};

Probe* addProbe(GameObject* object, std::vector<std::string>& journal, const std::string& label)
{
    // Runs again for each probe added, so repeating a registration must do no harm.
    registerComponent<Probe>("Probe");
    auto probe = std::make_unique<Probe>();
    // Filled in before the probe is attached; otherwise the calls it gets on joining the object
    // could go unrecorded or lack a label.
    probe->journal = &journal;
    probe->label = label;
    return static_cast<Probe*>(object->attach(std::move(probe)));
}

constexpr float kFrame = 1.0f / 60.0f;

} // namespace

TEST(SceneGraph, LookupsFindActiveObjectsOnlyInSceneOrder)
{
    World world;
    GameObject* first = world.createObject("twin");
    GameObject* parent = world.createObject("parent");
    GameObject* second = world.createObject("twin", parent);
    second->setTag("tagged");

    EXPECT_EQ(world.find("twin"), first);
    first->setActive(false);
    // An inactive match is passed over and the search goes on to the next object of that name.
    EXPECT_EQ(world.find("twin"), second);
    parent->setActive(false);
    EXPECT_EQ(world.find("twin"), nullptr);
    EXPECT_EQ(world.findWithTag("tagged"), nullptr);
    EXPECT_FALSE(second->activeInHierarchy());
    // The object keeps its own flag while its parent is off, which is why switching the parent on
    // again is enough to bring it back.
    EXPECT_TRUE(second->activeSelf());
    // Unlike find, findAll also returns inactive objects; both twins are inactive here.
    EXPECT_EQ(world.findAll("twin").size(), 2u);
    parent->setActive(true);
    EXPECT_EQ(world.findWithTag("tagged"), second);
}

TEST(SceneGraph, ChildrenAreIndexedInOrderAndReparentingKeepsWorldPlacement)
{
    World world;
    GameObject* root = world.createObject("root");
    root->transform().setLocalPosition({10, 0, 0});
    root->transform().setLocalScale({2, 2, 2});
    GameObject* a = world.createObject("a", root);
    GameObject* b = world.createObject("b", root);
    GameObject* loose = world.createObject("loose");
    loose->transform().setPosition({4, 6, 0});

    EXPECT_EQ(root->child(0), a);
    EXPECT_EQ(root->child(1), b);
    EXPECT_EQ(root->child(2), nullptr);
    // World placement is kept by recomputing the local values: x becomes (4 - 10) / 2 = -3, and
    // the local scale is halved so that the total scale under the doubled parent remains 1.
    loose->setParent(root);
    EXPECT_EQ(root->child(2), loose);
    EXPECT_EQ(loose->siblingIndex(), 2);
    Vec3 p = loose->transform().position();
    EXPECT_FLOAT_EQ(p.x, 4);
    EXPECT_FLOAT_EQ(p.y, 6);
    EXPECT_FLOAT_EQ(loose->transform().localPosition().x, -3);
    EXPECT_FLOAT_EQ(loose->transform().lossyScale().x, 1);
}

TEST(SceneGraph, EulerAnglesReadBackInZeroTo360)
{
    World world;
    GameObject* head = world.createObject("head");
    head->transform().setEulerAngles({0, 0, -3});
    EXPECT_NEAR(head->transform().eulerAngles().z, 357, 1e-3);
    head->transform().setEulerAngles({0, 0, 180});
    // Adds to the present turn: 180 + 2.5 = 182.5.
    head->transform().rotateSelf({0, 0, 2.5f});
    EXPECT_NEAR(head->transform().eulerAngles().z, 182.5, 1e-3);
    Quat q = Quat::fromEuler({0, 0, 90});
    Vec3 turned = q.rotate({1, 0, 0});
    EXPECT_NEAR(turned.x, 0, 1e-6);
    EXPECT_NEAR(turned.y, 1, 1e-6);

    // No turn on either side of a product, or under a turned parent, changes nothing.
    EXPECT_EQ(Quat{} * q, q);
    // Compared exactly and not within a tolerance, so a product with the default quaternion may
    // not even add a rounding error.
    EXPECT_EQ(q * Quat{}, q);
    EXPECT_EQ(Quat{}.rotate({1.5f, -2, 3}), (Vec3{1.5f, -2, 3}));
    head->transform().setEulerAngles({0, 0, 90});
    GameObject* hat = world.createObject("hat", head);
    hat->transform().setLocalPosition({1, 0, 0});
    // The parent's quarter turn carries the local offset (1, 0, 0) to (0, 1, 0).
    Vec3 placed = hat->transform().position();
    EXPECT_NEAR(placed.x, 0, 1e-6);
    EXPECT_NEAR(placed.y, 1, 1e-6);
    EXPECT_NEAR(hat->transform().eulerAngles().z, 90, 1e-3);
}

TEST(SceneGraph, DestroyLeavesLookupsAtOnceAndFreesAtFrameEnd)
{
    std::vector<std::string> journal;
    World world;
    GameObject* doomed = world.createObject("doomed");
    GameObject* kid = world.createObject("kid", doomed);
    Probe* probe = addProbe(kid, journal, "p");
    Ref<GameObject> handle = doomed;
    Ref<Probe> probeHandle = probe;
    world.step(kFrame);

    // Takes effect in two stages. Lookups, the root list and the references let go at once, for
    // the child as well, and onDestroy has already been called; the memory remains until the end
    // of the frame.
    world.destroy(doomed);
    EXPECT_EQ(world.find("doomed"), nullptr);
    EXPECT_EQ(world.find("kid"), nullptr);
    EXPECT_FALSE(handle);
    EXPECT_FALSE(probeHandle);
    EXPECT_TRUE(world.roots().empty());
    EXPECT_EQ(journal.back(), "p:destroy");
    // A second call in the same frame has to be harmless. The raw pointer may still be used here
    // because no step has run since the first call.
    world.destroy(doomed);
    world.step(kFrame);
    EXPECT_FALSE(handle);
    // An empty reference alone does not tell why it is empty; destroyed() separates one whose
    // target is gone from one that was never set.
    EXPECT_TRUE(handle.destroyed());
    EXPECT_TRUE(probeHandle.destroyed());
    EXPECT_FALSE(Ref<GameObject>().destroyed()) << "never set is not destroyed";
}

TEST(SceneGraph, DestroyingDuringTheFrameStepIsSafe)
{
    std::vector<std::string> journal;
    World world;
    for (int i = 0; i < 5; ++i)
    {
        Probe* probe = addProbe(world.createObject("o" + std::to_string(i)), journal, std::to_string(i));
        probe->onStart = [&world](Probe& self)
        {
            // Walks over a copy, since destroying a root removes it from the world's own list
            // during the loop.
            for (GameObject* root : std::vector<GameObject*>(world.roots()))
                if (root != &self.gameObject())
                    world.destroy(root);
        };
    }
    world.step(kFrame);
    EXPECT_EQ(world.roots().size(), 1u);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "0:start"), 1);
    // The first probe's start removes the other four before their turn, so their starts must be
    // dropped although they were due in this same frame.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "1:start"), 0);
}

TEST(Components, StartStepsRunInOrderForObjectsActiveAtThatMoment)
{
    std::vector<std::string> journal;
    World world;
    Probe* first = addProbe(world.createObject("first"), journal, "first");
    GameObject* secondObject = world.createObject("second");
    addProbe(secondObject, journal, "second");
    // Switches the second object off between its enable and its start, both of which belong to the
    // same first frame.
    first->onStart = [secondObject](Probe&) { secondObject->setActive(false); };

    world.step(kFrame);
    // Both objects are awake and enabled before either starts. The second start is missing because
    // its object is off when its turn comes; it is postponed, not lost, and follows below.
    std::vector<std::string> expected{"first:awake",   "first:enable", "second:awake",
                                      "second:enable", "first:start",  "second:disable"};
    EXPECT_EQ(journal, expected);

    secondObject->setActive(true);
    world.step(kFrame);
    EXPECT_EQ(journal.back(), "second:start");
}

TEST(Components, DisabledComponentsSkipFrameStepsAndGetNotifications)
{
    std::vector<std::string> journal;
    World world;
    Probe* probe = addProbe(world.createObject("o"), journal, "p");
    world.step(kFrame);
    EXPECT_EQ(probe->updates, 1);
    probe->setEnabled(false);
    world.step(kFrame);
    EXPECT_EQ(probe->updates, 1);
    probe->setEnabled(true);
    world.step(kFrame);
    EXPECT_EQ(probe->updates, 2);
    // The last entry is the enable and not another start: a component starts once, and switching
    // it back on merely resumes its updates.
    EXPECT_EQ(journal.back(), "p:enable");
    EXPECT_EQ(journal[journal.size() - 2], "p:disable");
}

TEST(Components, GetComponentKeepsOrderOfOneType)
{
    std::vector<std::string> journal;
    World world;
    GameObject* object = world.createObject("o");
    Probe* a = addProbe(object, journal, "a");
    Probe* b = addProbe(object, journal, "b");
    EXPECT_EQ(object->getComponent<Probe>(), a);
    EXPECT_EQ(object->getComponent<Probe>(1), b);
    EXPECT_EQ(object->getComponent("Probe"), a);
    world.destroy(a);
    // The index counts living components, so the second probe moves up as soon as the first is
    // destroyed, without a frame in between.
    EXPECT_EQ(object->getComponent<Probe>(), b);
}

TEST(Components, CloneRemapsReferencesIntoTheClone)
{
    struct Holder : Component
    {
        Ref<GameObject> target;
        static void describe(TypeBuilder<Holder>& type) { type.field("target", &Holder::target); }
    };
    registerComponent<Holder>("CoreTestHolder");
    World world;
    GameObject* original = world.createObject("template");
    GameObject* inner = world.createObject("inner", original);
    GameObject* outside = world.createObject("outside");
    Holder* holder = original->addComponent<Holder>();
    // Points inside the copied tree, so the clone's reference has to lead to its own inner object.
    // The target outside the tree, used further down, has no copy and stays as it is.
    holder->target = inner;
    GameObject* copy = world.instantiate(*original);
    EXPECT_EQ(copy->getComponent<Holder>()->target.get(), copy->child(0));
    holder->target = outside;
    GameObject* second = world.instantiate(*original);
    EXPECT_EQ(second->getComponent<Holder>()->target.get(), outside);
}

TEST(Routines, WaitsAreMeasuredInGameTimeAndResumeOnTheFirstFrameAfter)
{
    std::vector<std::string> journal;
    World world;
    Probe* probe = addProbe(world.createObject("o"), journal, "p");
    std::vector<long long> resumedAt;
    // The coroutine reads its captures from this lambda object, not from a copy in its own frame.
    // The lambda therefore has to be a named variable that lives as long as the routine runs; a
    // temporary would leave it with dangling captures.
    auto routine = [&]() -> Routine
    {
        resumedAt.push_back(world.frameCount());
        co_await WaitSeconds{2.3};
        resumedAt.push_back(world.frameCount());
        co_await WaitSeconds{0.5};
        resumedAt.push_back(world.frameCount());
    };
    world.step(kFrame);
    probe->startRoutine(routine());
    for (int i = 0; i < 200; ++i)
        world.step(kFrame);
    ASSERT_EQ(resumedAt.size(), 3u);
    // 2.3 × 60 = 138 frames exactly, and 0.5 × 60 = 30 for the second wait, so a wait may not lose
    // or gain a frame through rounding.
    EXPECT_EQ(resumedAt[1] - resumedAt[0], 138); // 2.3 s at 60 fps
    EXPECT_EQ(resumedAt[2] - resumedAt[1], 30);
    // A routine that has run to its end is taken off the world's list.
    EXPECT_EQ(world.routineCount(), 0);
}

TEST(Routines, GoOnWhileTheOwnerIsInactiveAndEndWithItsDestruction)
{
    std::vector<std::string> journal;
    World world;
    GameObject* object = world.createObject("o");
    Probe* probe = addProbe(object, journal, "p");
    int steps = 0;
    auto routine = [&]() -> Routine
    {
        // Never ends by itself, so the count can stop only because the owner is destroyed.
        for (;;)
        {
            ++steps;
            co_await WaitSeconds{0.1};
        }
    };
    world.step(kFrame);
    probe->startRoutine(routine());
    object->setActive(false);
    for (int i = 0; i < 30; ++i)
        world.step(kFrame);
    // Half a second holds about five waits of 0.1 s; asking for four leaves room for rounding to
    // whole frames.
    EXPECT_GE(steps, 4);
    world.destroy(object);
    // Taken after the destroy call and before any further step, so a single extra resumption would
    // show.
    int before = steps;
    for (int i = 0; i < 30; ++i)
        world.step(kFrame);
    EXPECT_EQ(steps, before);
    EXPECT_EQ(world.routineCount(), 0);
}

TEST(Routines, ClockKeepsFrameAccuracyOverLongSessions)
{
    World world;
    for (int i = 0; i < 60 * 60 * 10; ++i)
        world.step(kFrame);
    // 36,000 steps make 600 seconds. A clock summed in single precision can drift by more than the
    // allowed millisecond over that many additions.
    EXPECT_NEAR(world.time(), 600.0, 1e-3);
}

TEST(Scenes, PersistentObjectsSurviveLoadsAndOthersGo)
{
    World world;
    // Gives the scenes their numbers: loadScene(1) below means B.
    world.setBuildOrder({"A", "B"});
    int builds = 0;
    world.setSceneBuilder(
        [&](World& w, const std::string& name)
        {
            ++builds;
            w.createObject("content-" + name);
            return true;
        });
    ASSERT_TRUE(world.loadSceneNow("A"));
    GameObject* keeper = world.createObject("keeper");
    GameObject* child = world.createObject("child", world.find("content-A"));
    // This object hangs under content that goes away with scene A, so keeping it also has to free
    // it from its parent. The keeper is a root already.
    child->dontDestroyOnLoad();
    keeper->dontDestroyOnLoad();
    // Only asks for the change. The old scene remains until the next step, so code running in the
    // current frame keeps its objects.
    world.loadScene(1);
    EXPECT_EQ(world.sceneName(), "A");
    EXPECT_TRUE(world.sceneLoadPending());
    world.step(kFrame);
    EXPECT_EQ(world.sceneName(), "B");
    EXPECT_EQ(world.sceneIndex(), 1);
    EXPECT_NE(world.find("keeper"), nullptr);
    EXPECT_NE(world.find("child"), nullptr);
    EXPECT_EQ(world.find("content-A"), nullptr);
    EXPECT_NE(world.find("content-B"), nullptr);
    EXPECT_EQ(builds, 2);
    // Scene time restarts with the new scene.
    EXPECT_NEAR(world.sceneTime(), 0, 1e-9);

    log::Capture capture;
    // An unknown name leaves no load pending and is reported in the log with the name, which the
    // capture picks up.
    world.loadScene("Nowhere");
    EXPECT_FALSE(world.sceneLoadPending());
    EXPECT_TRUE(capture.contains("Nowhere"));
}

TEST(InputQueue, TouchPhasesAndDeltasAcrossFrames)
{
    Input input;
    input.push({PointerInput::Kind::Down, 1, {10, 10}});
    // Pushed events wait in a queue until the next frame begins, and the phases read afterwards
    // hold for that whole frame.
    input.beginFrame();
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.touch(0).phase, TouchPhase::Began);
    EXPECT_TRUE(input.pointerWentDown());
    EXPECT_TRUE(input.pointerHeld());

    input.beginFrame();
    EXPECT_EQ(input.touch(0).phase, TouchPhase::Stationary);
    EXPECT_FALSE(input.pointerWentDown());

    input.push({PointerInput::Kind::Move, 1, {14, 7}});
    input.beginFrame();
    EXPECT_EQ(input.touch(0).phase, TouchPhase::Moved);
    // The change since the previous frame: from (10, 10) to (14, 7) is 4 across and -3 up.
    EXPECT_FLOAT_EQ(input.touch(0).deltaPosition.x, 4);
    EXPECT_FLOAT_EQ(input.touch(0).deltaPosition.y, -3);

    input.push({PointerInput::Kind::Up, 1, {14, 7}});
    input.beginFrame();
    // A lifted finger stays in the list for one more frame as Ended, so game code can still see
    // where it left, and is gone in the next.
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.touch(0).phase, TouchPhase::Ended);
    EXPECT_FALSE(input.pointerHeld());
    EXPECT_TRUE(input.pointerWentUp());
    input.beginFrame();
    EXPECT_EQ(input.touchCount(), 0);
}

TEST(InputQueue, ATapWithinOneFrameIsStillSeenDownThenUp)
{
    Input input;
    input.push({PointerInput::Kind::Down, 3, {5, 5}});
    input.push({PointerInput::Kind::Up, 3, {5, 5}});
    // Both events are waiting, but a finger passes through one phase per frame. The lift is held
    // back, as otherwise the tap would never be seen as begun.
    input.beginFrame();
    EXPECT_TRUE(input.pointerWentDown());
    EXPECT_EQ(input.touch(0).phase, TouchPhase::Began);
    input.beginFrame();
    EXPECT_EQ(input.touch(0).phase, TouchPhase::Ended);
}

TEST(InputQueue, EmulatedFingersNeverBecomeThePrimaryPointer)
{
    Input input;
    // The last value marks the finger as emulated. Such fingers appear among the touches, so a
    // pinch works, but do not count as the pointer being held.
    input.push({PointerInput::Kind::Down, 7, {100, 100}, true});
    input.push({PointerInput::Kind::Down, 8, {140, 100}, true});
    input.beginFrame();
    EXPECT_EQ(input.touchCount(), 2);
    EXPECT_FALSE(input.pointerHeld());
    input.push({PointerInput::Kind::Down, 1, {50, 50}});
    input.beginFrame();
    EXPECT_TRUE(input.pointerHeld());
    // The real finger becomes the pointer although two emulated ones came down before it.
    EXPECT_EQ(input.pointerFinger(), 1);
}

namespace
{

/// Two service interfaces and a backend of each that writes its frames and its end into a journal.
class Lamp : public Service
{
};
class Bell : public Service
{
};
// The destructor and beginFrame both write to the journal, so one list shows the order of frames
// and the moment a backend is freed.
template <class Interface> class Journaled : public Interface
{
  public:
    // Keeps a reference, so the journal has to outlive the world that owns the service; the test
    // declares it outside the world's block for that reason.
    Journaled(std::vector<std::string>& journal, std::string label)
        : journal_(journal), label_(std::move(label))
    {
    }
    ~Journaled() override { journal_.push_back(label_ + " gone"); }
    void beginFrame(double time) override { journal_.push_back(label_ + " at " + std::to_string(time)); }

  private:
    std::vector<std::string>& journal_;
    std::string label_;
};

} // namespace

TEST(Services, FoundByInterfaceCalledInInstallOrderReplacedInPlaceAndDestroyedBackwards)
{
    std::vector<std::string> journal;
    {
        World world;
        EXPECT_EQ(world.service<Lamp>(), nullptr);
        auto lamp = std::make_unique<Journaled<Lamp>>(journal, "lamp");
        // Taken before ownership moves to the world, to check afterwards that the lookup returns
        // this very object.
        Lamp* installedLamp = lamp.get();
        world.setService<Lamp>(std::move(lamp));
        world.setService<Bell>(std::make_unique<Journaled<Bell>>(journal, "bell"));
        EXPECT_EQ(world.service<Lamp>(), installedLamp);
        ASSERT_NE(world.service<Bell>(), nullptr);

        world.step(0.5f);
        // The old lamp is freed at once, before the next frame, and the new one takes its place
        // ahead of the bell instead of going to the end.
        world.setService<Lamp>(std::make_unique<Journaled<Lamp>>(journal, "new lamp"));
        world.step(0.5f);
        EXPECT_EQ(journal, (std::vector<std::string>{"lamp at 0.500000", "bell at 0.500000", "lamp gone",
                                                     "new lamp at 1.000000", "bell at 1.000000"}));

        journal.clear();
        // Installing nothing removes the service and frees its backend at once.
        world.setService<Bell>(nullptr);
        EXPECT_EQ(world.service<Bell>(), nullptr);
        world.setService<Bell>(std::make_unique<Journaled<Bell>>(journal, "second bell"));
        world.step(0.25f);
        EXPECT_EQ(journal,
                  (std::vector<std::string>{"bell gone", "new lamp at 1.250000", "second bell at 1.250000"}));
        journal.clear();
    }
    // The world frees its services in reverse, so the bell goes before the lamp that was installed
    // ahead of it.
    EXPECT_EQ(journal, (std::vector<std::string>{"second bell gone", "new lamp gone"}));
}

TEST(RandomStream, RepeatsWithTheSeedAndLeavesTheSourcesOwnNumbersAlone)
{
    // Takes the generator by reference, so each call moves it on by twenty numbers.
    auto draws = [](Random& random)
    {
        std::vector<int> numbers;
        for (int i = 0; i < 20; ++i)
            numbers.push_back(random.range(0, 1000));
        return numbers;
    };
    Random plain;
    plain.seed(7);
    Random withStream;
    withStream.seed(7);
    Random first = withStream.stream(3);
    // Drawing from the stream must not move its source on: the source still gives the same twenty
    // numbers as a generator that never made a stream.
    draws(first);
    EXPECT_EQ(draws(withStream), draws(plain));

    // By now this source has given twenty numbers while the fresh one below has given none. Their
    // streams still match, so a stream depends on the seed and its own number, not on how far the
    // source has got.
    Random again = withStream.stream(3);
    Random fresh;
    fresh.seed(7);
    Random replay = fresh.stream(3);
    EXPECT_EQ(draws(again), draws(replay));
    Random other = fresh.stream(4);
    Random same = fresh.stream(3);
    EXPECT_NE(draws(other), draws(same));
}
