// Design note: objects live in `objects_` (ownership) and in the tree (`roots_` and each object's
// `children_`, order). Destroying unlinks an object from the tree and from every lookup at once and
// moves its ownership to the graveyard, which is emptied at the end of the frame, so raw pointers taken
// during a frame stay valid until then. Components are marked destroyed at once and removed from their
// object at the end of the frame for the same reason. Routines are owned here and watch their owner's
// life token.
//
// Lookups by name go through an index of every living object by name (kept on creation, rename and
// destroy); find takes the candidates that are active in the hierarchy and returns the first of them in
// scene order, which is what a depth-first walk would have met first.
//
// Services sit in a short vector in the order they were installed, keyed by their interface's type; a
// lookup walks it (a handful of entries), the frame start calls them in that order and the world's end
// destroys them backwards.
#include "engine/core/World.h"

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"

#include <algorithm>
#include <utility>

namespace engine
{

World::World() = default;

// Tears down in dependency order. Routines go first, while the objects their bodies may refer to
// still exist; then objects, whose onDisable and onDestroy can still reach systems and services;
// then systems, and services last.
World::~World()
{
    routines_.clear();
    // Walks a copy, because destroy erases each root from roots_.
    for (GameObject* root : std::vector<GameObject*>(roots_))
        destroy(root);
    freeDestroyed();
    // Systems may still use services while they stop (the photos being saved need the gallery).
    while (!systems_.empty())
        systems_.pop_back();
    while (!services_.empty())
        services_.pop_back();
}

Service* World::findService(std::type_index type) const
{
    for (const InstalledService& installed : services_)
        if (installed.type == type)
            return installed.service.get();
    return nullptr;
}

// Covers three cases: an unknown type is appended, a known one is swapped in its slot and so keeps
// its place in the frame order, and a null service removes the entry (or does nothing when there
// is none).
void World::replaceService(std::type_index type, std::unique_ptr<Service> service)
{
    auto installed = std::find_if(services_.begin(), services_.end(),
                                  [&](const InstalledService& entry) { return entry.type == type; });
    if (installed == services_.end())
    {
        if (service)
            services_.push_back({type, std::move(service)});
        return;
    }
    // Systems hear of the change while the old service is still alive, so they can let go of what
    // they hold from it.
    for (const std::unique_ptr<System>& system : systems_)
        system->onServiceLeaving(*installed->service);
    // `old` keeps the previous service alive until the function returns, when the list already
    // shows its final state.
    std::unique_ptr<Service> old = std::exchange(installed->service, std::move(service));
    if (!installed->service)
        services_.erase(installed);
}

void World::addBackgroundWork(std::weak_ptr<BackgroundWork> work)
{
    // Expired entries are dropped on each addition, so the list does not grow with work that is
    // long gone.
    std::erase_if(backgroundWork_,
                  [](const std::weak_ptr<BackgroundWork>& listed) { return listed.expired(); });
    backgroundWork_.push_back(std::move(work));
}

void World::finishBackgroundWork()
{
    // lock() keeps the work alive for the length of finish(); work whose owners have gone is
    // passed over.
    for (const std::weak_ptr<BackgroundWork>& listed : backgroundWork_)
        if (std::shared_ptr<BackgroundWork> work = listed.lock())
            work->finish();
}

// The new object goes last among its siblings, or last among the roots without a parent. Objects
// are held by unique_ptr, so the returned pointer stays valid when objects_ grows.
GameObject* World::createObject(std::string name, GameObject* parent)
{
    objects_.push_back(std::make_unique<GameObject>(*this, std::move(name)));
    GameObject* object = objects_.back().get();
    byName_[object->name_].push_back(object);
    if (parent)
    {
        object->parent_ = parent;
        parent->children_.push_back(object);
        ++parent->childrenVersion_;
    }
    else
        roots_.push_back(object);
    return object;
}

void World::visit(const std::function<void(GameObject&)>& visitor) const
{
    // An explicit stack gives a depth-first walk, parents before children. Pushing in reverse
    // makes the first sibling pop first: for A with children B and C, C then B are pushed and the
    // order is A, B, C. Children are read after the visitor returns, so those it adds to the
    // current object are visited too.
    std::vector<GameObject*> stack(roots_.rbegin(), roots_.rend());
    while (!stack.empty())
    {
        GameObject* object = stack.back();
        stack.pop_back();
        visitor(*object);
        for (auto it = object->children_.rbegin(); it != object->children_.rend(); ++it)
            stack.push_back(*it);
    }
}

void World::visitActive(const std::function<void(GameObject&)>& visitor) const
{
    visitWhere(visitor, false);
}

void World::visitAwake(const std::function<void(GameObject&)>& visitor) const
{
    visitWhere(visitor, true);
}

void World::visitWhere(const std::function<void(GameObject&)>& visitor, bool awakeOnly) const
{
    // An object that fails this test is not pushed, and its whole subtree is skipped with it, so
    // the walk needs no check up the parent chain.
    auto visited = [awakeOnly](const GameObject* object)
    { return object->activeSelf_ && !(awakeOnly && object->asleep_); };
    std::vector<GameObject*> stack;
    stack.reserve(64);
    for (auto it = roots_.rbegin(); it != roots_.rend(); ++it)
        if (visited(*it))
            stack.push_back(*it);
    while (!stack.empty())
    {
        GameObject* object = stack.back();
        stack.pop_back();
        visitor(*object);
        for (auto it = object->children_.rbegin(); it != object->children_.rend(); ++it)
            if (visited(*it))
                stack.push_back(*it);
    }
}

// Keeps the earliest active candidate in one pass over those sharing the name; the index's own
// order does not matter.
GameObject* World::find(std::string_view name) const
{
    auto named = byName_.find(name);
    if (named == byName_.end())
        return nullptr;
    GameObject* found = nullptr;
    for (GameObject* candidate : named->second)
        if (candidate->activeInHierarchy() && (!found || comesBefore(candidate, found)))
            found = candidate;
    return found;
}

// Lifts the deeper object to the other's depth, then both together until they share a parent,
// where sibling order decides. For A/B/C against A/D the depths are 2 and 1: C lifts to B, and B
// and D are compared among A's children.
bool World::comesBefore(const GameObject* a, const GameObject* b) const
{
    auto depth = [](const GameObject* object)
    {
        int levels = 0;
        for (; object->parent_; object = object->parent_)
            ++levels;
        return levels;
    };
    int depthA = depth(a), depthB = depth(b);
    const GameObject* x = a;
    const GameObject* y = b;
    for (; depthA > depthB; --depthA)
        x = x->parent_;
    for (; depthB > depthA; --depthB)
        y = y->parent_;
    // Meeting here means one object is an ancestor of the other, or both are the same. The
    // ancestor was not lifted, so x == a says that a is the ancestor and comes first.
    if (x == y)
        return x == a && a != b;
    // Objects in different trees end at their roots, whose parents are both null, so the loop
    // stops there and roots_ gives the order.
    while (x->parent_ != y->parent_)
    {
        x = x->parent_;
        y = y->parent_;
    }
    for (const GameObject* sibling : x->parent_ ? x->parent_->children_ : roots_)
    {
        if (sibling == x)
            return true;
        if (sibling == y)
            return false;
    }
    return false;
}

void World::renameObject(GameObject& object, std::string name)
{
    // The index entry is found by the current name, so it must go before the name changes. A
    // destroyed object has already left the index and must not be put back.
    if (object.alive())
        forgetName(object);
    object.name_ = std::move(name);
    if (object.alive())
        byName_[object.name_].push_back(&object);
}

void World::forgetName(GameObject& object)
{
    auto named = byName_.find(object.name_);
    if (named == byName_.end())
        return;
    std::erase(named->second, &object);
    if (named->second.empty())
        byName_.erase(named);
}

// Returns the first active match in scene order; the walk itself has no early exit, so the cost is
// that of the whole tree even after a match.
GameObject* World::findWithTag(std::string_view tag) const
{
    GameObject* found = nullptr;
    visit(
        [&](GameObject& object)
        {
            if (!found && object.tag_ == tag && object.activeInHierarchy())
                found = &object;
        });
    return found;
}

// Includes inactive objects, unlike find, and lists them in scene order.
std::vector<GameObject*> World::findAll(std::string_view name) const
{
    std::vector<GameObject*> all;
    visit(
        [&](GameObject& object)
        {
            if (object.name_ == name)
                all.push_back(&object);
        });
    return all;
}

void World::collectSubtree(GameObject& object, std::vector<GameObject*>& out) const
{
    out.push_back(&object);
    for (GameObject* kid : object.children_)
        collectSubtree(*kid, out);
}

// Takes the object's whole subtree with it; null or an already destroyed object is ignored.
void World::destroy(GameObject* object)
{
    if (!object || !object->alive())
        return;
    std::vector<GameObject*> subtree;
    collectSubtree(*object, subtree);
    // Component callbacks run for the whole subtree before anything is unlinked, so onDisable and
    // onDestroy still find the hierarchy and the names in place.
    for (GameObject* part : subtree)
        for (auto& component : part->components_)
            destroy(component.get());
    // Only the top object leaves its sibling list; the parts below it remain linked to one
    // another.
    auto& siblings = object->parent_ ? object->parent_->children_ : roots_;
    std::erase(siblings, object);
    object->bumpParentsChildrenVersion();
    for (GameObject* part : subtree)
    {
        forgetName(*part);
        part->markDestroyed();
        auto owned = std::find_if(objects_.begin(), objects_.end(), [&](auto& o) { return o.get() == part; });
        if (owned != objects_.end())
        {
            graveyard_.push_back(std::move(*owned));
            objects_.erase(owned);
        }
    }
}

void World::destroy(Component* component)
{
    if (!component || component->destroyed_)
        return;
    if (component->runningState_)
    {
        // Cleared before the callback, so code in onDisable that deactivates the object does not
        // trigger a second onDisable.
        component->runningState_ = false;
        component->onDisable();
    }
    // A component that never awoke, such as one on an object that was never active, gets no
    // onDestroy.
    if (component->awoken_)
        component->onDestroy();
    component->destroyed_ = true;
    component->markDestroyed();
    componentsDestroyed_ = true;
}

void World::registerComponent(Component& component)
{
    pendingStart_.push_back(&component);
}

// Brings a component up as far as its state allows: awake once in its life, then onEnable on each
// change to running. Calling it again on a running component does nothing. It does not check
// activity before awake, so the callers do that.
void World::runCreation(Component& component)
{
    if (component.destroyed_)
        return;
    if (!component.awoken_)
    {
        component.awoken_ = true;
        component.awake();
    }
    if (!component.runningState_ && component.isActiveAndEnabled())
    {
        component.runningState_ = true;
        component.onEnable();
    }
}

// Runs after an object is switched on or off and carries the change to its subtree. Switching on
// may awaken components for the first time; switching off only reaches those that were running.
void World::notifyActivation(GameObject& object, bool active)
{
    std::vector<GameObject*> subtree;
    collectSubtree(object, subtree);
    for (GameObject* part : subtree)
    {
        // A part that is switched off itself, or lies under one that is, stays off when an
        // ancestor comes on.
        if (active && !part->activeInHierarchy())
            continue;
        // Indexed, with the size read each time, because awake or onEnable may add components and
        // reallocate the vector.
        for (size_t i = 0; i < part->components_.size(); ++i)
        {
            Component& component = *part->components_[i];
            if (active)
                runCreation(component);
            else if (component.runningState_)
            {
                component.runningState_ = false;
                component.onDisable();
            }
        }
    }
}

// Copies an object and its children recursively and records each original with its copy. Copied
// fields may still refer to the originals; instantiate remaps them once the map is complete, since
// a field can refer to a part that is cloned later.
GameObject* World::cloneTree(const GameObject& original, GameObject* parent, CloneMap& clones)
{
    GameObject* copy = createObject(original.name_, parent);
    copy->tag_ = original.tag_;
    copy->activeSelf_ = original.activeSelf_;
    copy->transform_.setLocalPosition(original.transform_.localPosition());
    copy->transform_.setLocalRotation(original.transform_.localRotation());
    copy->transform_.setLocalScale(original.transform_.localScale());
    clones.map[&original] = copy;
    for (auto& component : original.components_)
    {
        if (component->destroyed_ || !component->typeInfo_)
            continue;
        auto made = component->typeInfo_->clone(*component);
        made->typeInfo_ = component->typeInfo_;
        clones.map[component.get()] = made.get();
        copy->attach(std::move(made), false);
    }
    for (GameObject* kid : original.children_)
        cloneTree(*kid, copy, clones);
    return copy;
}

GameObject* World::instantiate(const GameObject& original, GameObject* parent)
{
    CloneMap clones;
    Vec3 position = original.transform_.position();
    Quat rotation = original.transform_.rotation();
    // The copy is first made as a root and given the original's world placement. An original at
    // local (1, 0, 0) under an unrotated, unscaled parent at (5, 0, 0) gives a copy at (6, 0, 0).
    GameObject* copy = cloneTree(original, nullptr, clones);
    copy->transform_.setPosition(position);
    copy->transform_.setRotation(rotation);
    copy->transform_.setLocalScale(original.transform_.lossyScale());
    if (parent)
        copy->setParent(parent, true);
    std::vector<GameObject*> subtree;
    collectSubtree(*copy, subtree);
    for (GameObject* part : subtree)
        for (auto& component : part->components_)
            for (const auto& field : component->typeInfo_->fields)
                field.remap(*component, clones);
    // Creation waits until every field is remapped, so awake sees references into the copy. The
    // subtree was collected beforehand, so objects made by these callbacks are not walked here.
    for (GameObject* part : subtree)
        if (part->activeInHierarchy())
            for (size_t i = 0; i < part->components_.size(); ++i)
                runCreation(*part->components_[i]);
    return copy;
}

// Runs the body up to its first wait inside this call; a routine that ends before any wait is
// never stored.
void World::startRoutine(Component& owner, Routine routine)
{
    if (owner.destroyed_)
        return;
    // The clock must be set before the first resume, or the first WaitSeconds would count from 0
    // instead of the current game time.
    routine.setClock(&time_);
    routine.resume();
    if (!routine.done())
        routines_.push_back({owner.lifeToken(), std::move(routine), frameCount_});
}

void World::runStarts()
{
    // The size is read on each pass, so components registered during a start() are considered in
    // the same run.
    for (size_t i = 0; i < pendingStart_.size(); ++i)
    {
        Component* component = pendingStart_[i].get();
        if (!component || component->started_)
            continue;
        // Not ready yet: the entry stays queued and is tried again next frame, so start() comes on
        // the first frame the component is active.
        if (!component->isActiveAndEnabled() || !component->awoken_)
            continue;
        component->started_ = true;
        component->start();
    }
    std::erase_if(pendingStart_, [](const Ref<Component>& ref) { return !ref || ref->started_; });
}

void World::runUpdates(bool late)
{
    // Components are listed before the first one is called, so updates may create or destroy
    // objects without disturbing the walk. The listed pointers hold because destroyed components
    // are freed only at the end of the frame.
    updateList_.clear();
    visitAwake(
        [&](GameObject& object)
        {
            for (auto& component : object.components_)
                updateList_.push_back(component.get());
        });
    for (Component* component : updateList_)
    {
        // Checked at the time of the call, since an earlier update in this pass may have disabled
        // or destroyed this component.
        if (!component->started_ || !component->isActiveAndEnabled())
            continue;
        if (late)
            component->lateUpdate();
        else
            component->update();
    }
}

void World::runRoutines()
{
    for (size_t i = 0; i < routines_.size(); ++i)
    {
        auto& scheduled = routines_[i];
        auto owner = scheduled.owner.lock();
        if (!owner || !owner->alive || scheduled.routine.done())
            continue;
        // A routine started in this frame has already run its first part, so even a NextFrame wait
        // holds until the next frame.
        if (scheduled.suspendedFrame == frameCount_)
            continue;
        // The small tolerance absorbs rounding in the summed clock: with a wake time of 1.5, a
        // clock of 1.4999999999 is enough. NextFrame's wake time of -1 passes at any clock from 0
        // up.
        if (time_ + 1e-9 < scheduled.routine.wakeAt())
            continue;
        scheduled.suspendedFrame = frameCount_;
        // Moved out while it runs, because the body may start another routine and reallocate
        // routines_, which would leave `scheduled` dangling. It goes back by index, which holds
        // because entries are erased only after the loop.
        Routine running = std::move(scheduled.routine);
        running.resume();
        routines_[i].routine = std::move(running);
    }
    std::erase_if(routines_,
                  [](const ScheduledRoutine& scheduled)
                  {
                      auto owner = scheduled.owner.lock();
                      return !owner || !owner->alive || scheduled.routine.done();
                  });
}

void World::freeDestroyed()
{
    // The flag spares the sweep over every object in frames where no component was destroyed.
    if (componentsDestroyed_)
        for (auto& object : objects_)
            std::erase_if(object->components_,
                          [](const std::unique_ptr<Component>& c) { return c->destroyed_; });
    componentsDestroyed_ = false;
    graveyard_.clear();
}

// Advances one frame in a fixed order: clock, input, services, starts, physics and UI systems,
// updates, routines, late updates, then animation and render systems. Late updates thus see what
// updates and routines did, and rendering sees the result of them all.
void World::step(float dt)
{
    ++frameCount_;
    deltaTime_ = dt;
    time_ += dt;
    input_.beginFrame();
    for (size_t i = 0; i < services_.size(); ++i)
        services_[i].service->beginFrame(time_);
    runStarts();
    for (Phase phase : {Phase::Physics, Phase::Ui})
        for (auto& system : systems_)
            if (system->phase() == phase)
                system->run(*this);
    runUpdates(false);
    runRoutines();
    runUpdates(true);
    for (Phase phase : {Phase::Animation, Phase::Render})
        for (auto& system : systems_)
            if (system->phase() == phase)
                system->run(*this);
    // Freed only after the last phase, since earlier phases may still hold pointers to what was
    // destroyed; a scene change follows, when no phase is running.
    freeDestroyed();
    if (pendingScene_)
    {
        // The request is copied and cleared first, so a loadScene call made while the new scene is
        // being built stays pending for the next step.
        std::string name = *pendingScene_;
        pendingScene_.reset();
        replaceScene(name);
    }
}

void World::loadScene(int buildIndex)
{
    if (buildIndex < 0 || buildIndex >= static_cast<int>(buildOrder_.size()))
    {
        log::error("Scene load: no scene at build index " + std::to_string(buildIndex));
        return;
    }
    loadScene(buildOrder_[static_cast<size_t>(buildIndex)]);
}

// Only records the request, and the swap happens at the end of step. A later valid request in the
// same frame replaces an earlier one; a rejected name leaves it as it was.
void World::loadScene(const std::string& name)
{
    if (std::find(buildOrder_.begin(), buildOrder_.end(), name) == buildOrder_.end())
    {
        log::error("Scene load: no scene named '" + name + "' in the build order");
        return;
    }
    pendingScene_ = name;
}

int World::sceneIndex() const
{
    auto it = std::find(buildOrder_.begin(), buildOrder_.end(), sceneName_);
    return it == buildOrder_.end() ? -1 : static_cast<int>(it - buildOrder_.begin());
}

// Neither checks the build order nor waits for the end of the frame: the old scene's objects are
// freed before it returns, so pointers to them must not be used afterwards.
bool World::loadSceneNow(const std::string& name)
{
    return replaceScene(name);
}

void World::awakeLoaded(const std::vector<GameObject*>& objects)
{
    for (GameObject* object : objects)
    {
        // Activity is tested before each component, so an awake that deactivates the object holds
        // back the components after it.
        for (size_t i = 0; i < object->components_.size() && object->activeInHierarchy(); ++i)
            runCreation(*object->components_[i]);
    }
}

bool World::replaceScene(const std::string& name)
{
    // Systems are told while the old objects still exist, so they can drop their pointers before
    // the memory goes.
    for (auto& system : systems_)
        system->onSceneUnload(*this);
    // Only the root's persistent_ flag counts: a persistent root stays with its whole subtree.
    for (GameObject* root : std::vector<GameObject*>(roots_))
        if (!root->persistent_)
            destroy(root);
    freeDestroyed();
    // Name, start time and load count are set before the builder runs, so code it calls sees the
    // new scene's values.
    sceneName_ = name;
    sceneStartTime_ = time_;
    ++sceneLoads_;
    // On failure the old scene is already gone, leaving the persistent objects and whatever the
    // builder made; a world without a builder fails the same way.
    if (sceneBuilder_ && sceneBuilder_(*this, name))
        return true;
    log::error("Scene load: '" + name + "' could not be built");
    return false;
}

} // namespace engine
