// The world: the scene tree, the frame loop, time, input, scene changes and the device services.
//
// One frame (`step`), in order: input is folded into touches; components created since the last frame
// get their start step (scene order, active ones only); systems of the Physics phase run (contacts are
// dispatched); systems of the Ui phase run (pointer events); every active and enabled component's frame
// step; routines whose wait has passed resume; late steps; systems of the Animation phase; systems of
// the Render phase (drawing and end-of-frame captures); destroyed objects are freed; a requested scene
// load happens last. Nothing here knows a window or a sound card: the device services are installed by
// the program (real backends) or by tests (headless ones) and found by their interface type.
#pragma once

#include "engine/core/BackgroundWork.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Random.h"
#include "engine/core/Routine.h"
#include "engine/core/Service.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace engine
{

class Component;

/// When a system runs within a frame.
enum class Phase
{
    Physics,
    Ui,
    Animation,
    Render
};

/// An engine facility that runs once per frame (physics, UI events, animation, drawing).
class System
{
  public:
    virtual ~System() = default;
    virtual Phase phase() const = 0;
    virtual void run(World& world) = 0;
    /// Called when a scene is replaced, before its objects go.
    virtual void onSceneUnload(World&) {}
    /// Called when an installed service is about to be replaced or uninstalled, while it still works:
    /// a system that handed it work (on a thread of its own) finishes that work here.
    virtual void onServiceLeaving(const Service&) {}
};

/// Screen size in pixels.
struct Screen
{
    int width = 1280;
    int height = 720;
};

/// Builds a scene's objects into the world; returns false (after logging why) on a bad file.
using SceneBuilder = std::function<bool(World& world, const std::string& sceneName)>;

/// The scene tree and the frame loop; one per game (and one per test).
class World
{
  public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // Objects
    /// Creates an active object at the root (or under parent), at the origin.
    GameObject* createObject(std::string name, GameObject* parent = nullptr);
    /// The first active object of this name, in scene order; null when none.
    GameObject* find(std::string_view name) const;
    /// The first active object with this tag; null when none.
    GameObject* findWithTag(std::string_view tag) const;
    /// Every object with this name, active or not, in scene order.
    std::vector<GameObject*> findAll(std::string_view name) const;
    /// True when living object a comes before living object b in scene order (depth first, a parent
    /// before its children).
    bool comesBefore(const GameObject* a, const GameObject* b) const;
    /// The first active and enabled component of type T anywhere, in scene order.
    template <class T> T* findComponent() const
    {
        T* found = nullptr;
        visit(
            [&](GameObject& object)
            {
                if (found || !object.activeInHierarchy())
                    return;
                if (T* c = object.getComponent<T>(); c && c->enabled())
                    found = c;
            });
        return found;
    }
    /// Clones an object with its children and components; references into the clone's own subtree
    /// point at the clone's parts. The clone's creation steps run; it is placed under parent (or at
    /// the root) keeping its world placement.
    GameObject* instantiate(const GameObject& original, GameObject* parent = nullptr);
    /// Destroys an object with its children: it leaves every lookup now, its memory goes at frame end.
    void destroy(GameObject* object);
    /// Destroys a component (likewise deferred).
    void destroy(Component* component);
    /// Root objects in order.
    const std::vector<GameObject*>& roots() const { return roots_; }
    /// Visits every living object depth first in scene order (do not add or remove objects meanwhile).
    void visit(const std::function<void(GameObject&)>& visitor) const;
    /// Visits the objects active in the hierarchy depth first in scene order, skipping each inactive
    /// object with everything under it (do not add or remove objects meanwhile).
    void visitActive(const std::function<void(GameObject&)>& visitor) const;
    /// visitActive that also skips each asleep object with everything under it (the frame's scans).
    void visitAwake(const std::function<void(GameObject&)>& visitor) const;

    // Time
    /// Seconds since the game started (double, so long sessions keep frame accuracy).
    double time() const { return time_; }
    /// Seconds since the current scene finished loading.
    double sceneTime() const { return time_ - sceneStartTime_; }
    /// Length of the current frame in seconds.
    float deltaTime() const { return deltaTime_; }
    /// Frames stepped so far.
    long long frameCount() const { return frameCount_; }
    /// Pointer to the game clock, for routines.
    const double* clock() const { return &time_; }

    /// Runs one frame of dt seconds.
    void step(float dt);

    // Input and screen
    Input& input() { return input_; }
    const Input& input() const { return input_; }
    Screen screen() const { return screen_; }
    void setScreen(Screen screen) { screen_ = screen; }

    // Scenes
    /// Names of the scenes in build order (index 0 is started first).
    void setBuildOrder(std::vector<std::string> names) { buildOrder_ = std::move(names); }
    const std::vector<std::string>& buildOrder() const { return buildOrder_; }
    void setSceneBuilder(SceneBuilder builder) { sceneBuilder_ = std::move(builder); }
    /// Requests a scene load; it replaces the current scene at the end of this frame (persistent
    /// objects stay). Unknown names or indices are logged and ignored.
    void loadScene(int buildIndex);
    void loadScene(const std::string& name);
    /// Loads a scene now (start-up and tests); false when its builder failed (the reason is logged).
    bool loadSceneNow(const std::string& name);
    /// Runs the creation steps (awake, then onEnable) of the components of freshly loaded objects, object
    /// by object in the given order; an object that is inactive by its turn is skipped (it wakes when it
    /// is activated). Scene loading attaches components without creation steps and calls this once
    /// every reference is resolved.
    void awakeLoaded(const std::vector<GameObject*>& objects);
    const std::string& sceneName() const { return sceneName_; }
    int sceneIndex() const;
    /// A scene load has been requested and not yet happened.
    bool sceneLoadPending() const { return pendingScene_.has_value(); }
    /// Number of scene loads done so far.
    int sceneLoads() const { return sceneLoads_; }
    /// Whether the engine's own start-up screen still shows (never on the desktop; tests can set it).
    bool startupScreenShowing() const { return startupScreen_; }
    void setStartupScreenShowing(bool showing) { startupScreen_ = showing; }

    // Facilities
    /// The installed service of interface T (AudioDevice, Clock, ...); null when none is.
    template <class T> T* service() const
    {
        static_assert(std::is_base_of_v<Service, T>, "services derive from engine::Service");
        Service* found = findService(typeid(T));
        return found ? static_cast<T*>(found) : nullptr;
    }
    /// Installs the world's service of interface T (name T: `setService<AudioDevice>(...)`), owned by the
    /// world. A service already installed for T is destroyed (after every system's onServiceLeaving) and
    /// the new one takes its place in the frame order; null uninstalls. Services are destroyed in reverse
    /// order of installation.
    template <class T> void setService(std::type_identity_t<std::unique_ptr<T>> service)
    {
        static_assert(std::is_base_of_v<Service, T>, "services derive from engine::Service");
        replaceService(typeid(T), std::move(service));
    }
    /// The game's source of random numbers (seeded by tests and scenarios).
    Random& random() { return random_; }
    /// Adds a system (not null), owned by the world and run each frame in the order added; returns it.
    template <class T> T& addSystem(std::unique_ptr<T> system)
    {
        static_assert(std::is_base_of_v<System, T>, "systems derive from engine::System");
        T& added = *system;
        systems_.push_back(std::move(system));
        return added;
    }
    template <class T> T* system() const
    {
        for (auto& s : systems_)
            if (auto* typed = dynamic_cast<T*>(s.get()))
                return typed;
        return nullptr;
    }

    /// Lists work a thread does for the game, for finishBackgroundWork; it leaves the list when it goes.
    void addBackgroundWork(std::weak_ptr<BackgroundWork> work);
    /// Waits for all the listed work still alive (between frames, where a run must be repeatable).
    void finishBackgroundWork();

    /// Schedules a routine owned by a component (Component::startRoutine).
    void startRoutine(Component& owner, Routine routine);
    /// Number of routines still running.
    int routineCount() const { return static_cast<int>(routines_.size()); }

  private:
    friend class GameObject;
    friend class Component;
    void registerComponent(Component& component);
    void runCreation(Component& component);
    void runStarts();
    void runUpdates(bool late);
    void visitWhere(const std::function<void(GameObject&)>& visitor, bool awakeOnly) const;
    void runRoutines();
    void freeDestroyed();
    bool replaceScene(const std::string& name);
    void collectSubtree(GameObject& object, std::vector<GameObject*>& out) const;
    void renameObject(GameObject& object, std::string name);
    void forgetName(GameObject& object);
    void notifyActivation(GameObject& object, bool active);
    GameObject* cloneTree(const GameObject& original, GameObject* parent, struct CloneMap& clones);
    Service* findService(std::type_index type) const;
    void replaceService(std::type_index type, std::unique_ptr<Service> service);

    /// Hashes names for lookups by string_view without making a string.
    struct NameHash
    {
        using is_transparent = void;
        size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
    };

    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<GameObject*> roots_;
    /// Every living object by name, active or not, in no particular order (find picks by scene order).
    std::unordered_map<std::string, std::vector<GameObject*>, NameHash, std::equal_to<>> byName_;
    std::vector<std::unique_ptr<GameObject>> graveyard_;
    /// A component was destroyed since the last freeDestroyed.
    bool componentsDestroyed_ = false;
    std::vector<std::unique_ptr<Component>> componentGraveyard_;
    std::vector<Ref<Component>> pendingStart_;
    struct ScheduledRoutine
    {
        std::weak_ptr<LifeToken> owner;
        Routine routine;
        long long suspendedFrame = 0;
    };
    std::vector<Component*> updateList_;
    std::vector<ScheduledRoutine> routines_;
    std::vector<std::unique_ptr<System>> systems_;
    std::vector<std::weak_ptr<BackgroundWork>> backgroundWork_;
    struct InstalledService
    {
        std::type_index type;
        std::unique_ptr<Service> service;
    };
    /// In order of installation.
    std::vector<InstalledService> services_;
    Random random_;
    Input input_;
    Screen screen_;
    double time_ = 0;
    double sceneStartTime_ = 0;
    float deltaTime_ = 0;
    long long frameCount_ = 0;
    std::vector<std::string> buildOrder_;
    SceneBuilder sceneBuilder_;
    std::optional<std::string> pendingScene_;
    std::string sceneName_;
    int sceneLoads_ = 0;
    bool startupScreen_ = false;
};

} // namespace engine
