// Design note: the controller data is shared and immutable; each Animator keeps its own parameter
// values, the playing state and, during a crossfade, the state it leaves. A crossfade samples both
// clips and mixes matching tracks (same path and property) by the eased weight; numbers are mixed
// linearly, the active flag and sprites switch at half weight, and a track only one side has is written
// as it is. Root motion only masks the position tracks of the object itself.
#include "engine/animation/Animator.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"

#include <algorithm>
#include <map>

namespace engine
{

namespace
{

// A function-local static is built on first use, so it does not depend on the start-up order of
// other files. A null entry marks a name that failed to load.
std::map<std::string, ControllerRef>& controllerCache()
{
    static std::map<std::string, ControllerRef> cache;
    return cache;
}

// Accepts two of the eases; a step is refused here. fail throws, so no value is needed at the end.
Ease readEase(const DataCursor& cursor)
{
    std::string ease = cursor.string();
    if (ease == "linear")
        return Ease::Linear;
    if (ease == "easeInOut")
        return Ease::EaseInOut;
    cursor.fail("expected linear or easeInOut");
}

// Turns the elapsed share of a fade into the new state's weight. Eased, u = 0.25 gives 0.0625 *
// 2.5 = 0.15625, while 0.5 stays 0.5. Clamping keeps the weight within 0..1.
float weightOf(Ease ease, float u)
{
    u = clamp01(u);
    return ease == Ease::EaseInOut ? u * u * (3 - 2 * u) : u;
}

// An empty path means the animated object itself, so position tracks of children are still written
// under root motion.
bool isRootPosition(const AnimationTrack& track)
{
    return track.path.empty() && (track.property == AnimatedProperty::LocalPosition ||
                                  track.property == AnimatedProperty::LocalPositionX ||
                                  track.property == AnimatedProperty::LocalPositionY ||
                                  track.property == AnimatedProperty::LocalPositionZ);
}

// Must run before readTransitions, which looks up each condition's parameter in the list filled
// here.
void readParameters(const DataCursor& list, AnimatorController& data)
{
    for (size_t i = 0; i < list.listSize(); ++i)
    {
        DataCursor entry = list.at(i);
        entry.expectKeys({"name", "type", "default"});
        ControllerParameter parameter;
        parameter.name = entry["name"].string();
        std::string type = entry.has("type") ? entry["type"].string() : "bool";
        if (type == "bool")
            parameter.kind = ParameterKind::Bool;
        else if (type == "trigger")
            parameter.kind = ParameterKind::Trigger;
        else
            entry["type"].fail("expected bool or trigger");
        if (entry.has("default"))
            parameter.defaultValue = entry["default"].boolean();
        // Tested before the push, as otherwise the entry would find itself. Names must be unique
        // because they key the values of each Animator.
        if (data.parameter(parameter.name))
            entry["name"].fail("duplicate parameter '" + parameter.name + "'");
        data.parameters.push_back(parameter);
    }
}

void readStates(const DataCursor& list, AnimatorController& data)
{
    for (size_t i = 0; i < list.listSize(); ++i)
    {
        DataCursor entry = list.at(i);
        entry.expectKeys({"name", "clip", "speed", "loop"});
        ControllerState state;
        state.name = entry["name"].string();
        // Transitions use "Any" as a source that matches whichever state is playing, so a state of
        // that name could not be told apart from it.
        if (state.name == "Any")
            entry["name"].fail("'Any' is reserved for transitions");
        if (entry.has("clip"))
            state.clip = entry["clip"].string();
        if (entry.has("speed"))
            state.speed = entry["speed"].number();
        if (entry.has("loop"))
            state.loop = entry["loop"].boolean();
        if (data.state(state.name))
            entry["name"].fail("duplicate state '" + state.name + "'");
        data.states.push_back(state);
    }
}

// Relies on the parameters and states already being in data. Every name is resolved here, so
// playback can look up a target state without a null check.
void readTransitions(const DataCursor& list, AnimatorController& data)
{
    for (size_t i = 0; i < list.listSize(); ++i)
    {
        DataCursor entry = list.at(i);
        entry.expectKeys({"from", "to", "conditions", "hasExitTime", "exitTime", "duration", "ease"});
        ControllerTransition transition;
        transition.from = entry["from"].string();
        transition.to = entry["to"].string();
        if (transition.from != "Any" && !data.state(transition.from))
            entry["from"].fail("no state '" + transition.from + "'");
        // "Any" fails here too, since no state can carry that name: it is a source, not a target.
        if (!data.state(transition.to))
            entry["to"].fail("no state '" + transition.to + "'");
        if (entry.has("conditions"))
        {
            DataCursor conditions = entry["conditions"];
            for (size_t c = 0; c < conditions.listSize(); ++c)
            {
                DataCursor condition = conditions.at(c);
                TransitionCondition parsed;
                // A plain string names the parameter and leaves the wanted value at its default;
                // the object form can set it.
                if (condition.value().isString())
                    parsed.parameter = condition.string();
                else
                {
                    condition.expectKeys({"parameter", "value"});
                    parsed.parameter = condition["parameter"].string();
                    if (condition.has("value"))
                        parsed.value = condition["value"].boolean();
                }
                const ControllerParameter* parameter = data.parameter(parsed.parameter);
                if (!parameter)
                    condition.fail("no parameter '" + parsed.parameter + "'");
                if (parameter->kind == ParameterKind::Trigger && !parsed.value)
                    condition.fail("a trigger condition cannot ask for false");
                transition.conditions.push_back(parsed);
            }
        }
        if (entry.has("hasExitTime"))
            transition.hasExitTime = entry["hasExitTime"].boolean();
        if (entry.has("exitTime"))
            transition.exitTime = entry["exitTime"].number();
        if (entry.has("duration"))
            transition.duration = entry["duration"].number();
        // Zero is allowed and means a cut without a crossfade.
        if (transition.duration < 0)
            entry["duration"].fail("a duration cannot be negative");
        if (entry.has("ease"))
            transition.ease = readEase(entry["ease"]);
        // With neither, conditionsHold would be true at once, because all_of over an empty list is
        // true, and the state would be left as soon as it was checked.
        if (transition.conditions.empty() && !transition.hasExitTime)
            entry.fail("a transition needs conditions or an exit time");
        data.transitions.push_back(transition);
    }
}

} // namespace

// Linear search that gives null for an unknown name. The pointer goes into the vector, so it is
// good only until the vector changes; after parsing it no longer does.
const ControllerState* AnimatorController::state(const std::string& stateName) const
{
    for (const auto& s : states)
        if (s.name == stateName)
            return &s;
    return nullptr;
}

const ControllerParameter* AnimatorController::parameter(const std::string& parameterName) const
{
    for (const auto& p : parameters)
        if (p.name == parameterName)
            return &p;
    return nullptr;
}

ControllerRef parseAnimatorController(std::string_view text, const std::string& name, const std::string& file,
                                      std::string& error)
{
    auto parsed = parseAnimationData(text, file, error);
    if (!parsed)
        return nullptr;
    try
    {
        // The cursor keeps references to the parsed value and the file name, so both must outlive
        // it. Parameters and states are read before transitions, which refer to them.
        DataCursor top(*parsed, file);
        top.expectKeys({"parameters", "states", "defaultState", "transitions"});
        auto data = std::make_shared<AnimatorController>();
        data->name = name;
        if (top.has("parameters"))
            readParameters(top["parameters"], *data);
        readStates(top["states"], *data);
        if (data->states.empty())
            top["states"].fail("a controller needs at least one state");
        // Without a defaultState key the first listed state is used. That name is sure to be
        // found, so the check below can fail only when the key is present.
        data->defaultState =
            top.has("defaultState") ? top["defaultState"].string() : data->states.front().name;
        if (!data->state(data->defaultState))
            top["defaultState"].fail("no state '" + data->defaultState + "'");
        if (top.has("transitions"))
            readTransitions(top["transitions"], *data);
        return data;
    }
    catch (const AnimationDataError& failure)
    {
        error = failure.what();
        return nullptr;
    }
}

// Failures go through one log line here; the parser itself only fills error.
ControllerRef loadAnimatorController(const std::string& name)
{
    auto& cache = controllerCache();
    if (auto it = cache.find(name); it != cache.end())
        return it->second;
    std::string file, error;
    ControllerRef data;
    if (auto text = readAnimationFile(name, file, error))
        data = parseAnimatorController(*text, name, file, error);
    if (!data)
        log::error("Animation controller '" + name + "' skipped: " + error);
    // A null result is cached as well, so a broken controller is read and reported once, however
    // many Animators name it, until the cache is cleared.
    cache[name] = data;
    return data;
}

// Animators that already hold a controller keep using it; load does not ask again while their
// controller name stays the same.
void clearControllerCache()
{
    controllerCache().clear();
}

// The state's loop flag overrides the clip's wrap mode, except that a looping state keeps a
// ping-pong clip's back and forth. For a 2 second clip at time 5, a state that does not loop
// samples the end at 2, even if the clip itself is set to Loop.
float Animator::Playing::clipTime() const
{
    if (!clip)
        return 0;
    WrapMode wrap =
        loop ? (clip->wrap == WrapMode::PingPong ? WrapMode::PingPong : WrapMode::Loop) : WrapMode::Once;
    return clip->localTime(time, wrap);
}

// Not wrapped, so it counts passes: a 2 second clip at time 3 gives 1.5, and an exit time above 1
// waits for more than one pass. A state without a clip, or with one of zero length, counts as
// finished.
float Animator::Playing::normalized() const
{
    if (!clip || clip->length <= 0)
        return 1;
    return time / clip->length;
}

// Only the settings are copied. Parameter values, the playing state and a running fade are left
// out, so a copy does not carry on from where the other one stands.
Animator::Animator(const Animator& other)
    : Component(other), controller(other.controller), applyRootMotion(other.applyRootMotion)
{
}

void Animator::describe(TypeBuilder<Animator>& type)
{
    type.field("controller", &Animator::controller)
        .field("applyRootMotion", &Animator::applyRootMotion)
        .property("parameters", [](const Animator& animator) { return Value(animator.values_); })
        .property("state", [](const Animator& animator) { return Value(animator.currentState()); })
        .operation("setTrigger", &Animator::setTrigger)
        .operation("resetTrigger", &Animator::resetTrigger);
}

void Animator::awake()
{
    load();
}

// Brings the runtime state in line with the controller name and returns at once when it has not
// changed. The entry points call it first, so a new name takes effect on the next call and
// parameters can be set before awake.
void Animator::load()
{
    if (controller == loadedName_)
        return;
    // Recorded before loading, so a controller that fails is not tried again every frame.
    loadedName_ = controller;
    data_ = controller.empty() ? nullptr : loadAnimatorController(controller);
    // Nothing carries over from the former controller, not even the value of a parameter with the
    // same name.
    values_.clear();
    reported_.clear();
    fading_ = false;
    current_ = {};
    previous_ = {};
    if (!data_)
        return;
    for (const auto& parameter : data_->parameters)
        values_[parameter.name] = parameter.defaultValue;
    enter(current_, *data_->state(data_->defaultState));
}

// Starts a state from its beginning. Without a clip the slot still keeps time and takes part in
// transitions, but contributes no tracks.
void Animator::enter(Playing& slot, const ControllerState& state)
{
    slot.name = state.name;
    slot.clip = state.clip.empty() ? nullptr : loadAnimationClip(state.clip);
    slot.speed = state.speed;
    slot.loop = state.loop;
    // Reverse play starts at the end: at speed -1 a 2 second clip counts down from 2.
    slot.time = state.speed < 0 && slot.clip ? slot.clip->length : 0;
}

// insert reports whether the name was new, so a caller that asks every frame logs one line per
// name until another controller is loaded.
void Animator::reportUnknown(const std::string& name) const
{
    if (reported_.insert(name).second)
        log::error("Animator on " + gameObject().path() + ": no parameter '" + name + "' in controller '" +
                   controller + "'");
}

void Animator::setBool(const std::string& name, bool value)
{
    load();
    auto it = values_.find(name);
    if (it == values_.end())
        return reportUnknown(name);
    it->second = value;
}

// Reading may come before the first load, hence the cast: load changes members although the getter
// is const.
bool Animator::getBool(const std::string& name) const
{
    const_cast<Animator*>(this)->load();
    auto it = values_.find(name);
    if (it == values_.end())
    {
        reportUnknown(name);
        return false;
    }
    return it->second;
}

// A trigger is stored as a bool that stays true until a transition asking for it is taken or
// resetTrigger is called. Setting it twice before then counts once.
void Animator::setTrigger(const std::string& name)
{
    setBool(name, true);
}

void Animator::resetTrigger(const std::string& name)
{
    setBool(name, false);
}

// Does not report an unknown name, so callers can probe with it where getBool would log an error.
bool Animator::hasParameter(const std::string& name) const
{
    const_cast<Animator*>(this)->load();
    return values_.count(name) != 0;
}

// The exit time and all conditions must hold together. With an exit time of 0.75 and a 2 second
// clip, the transition is held back until 1.5 seconds of clip time.
bool Animator::conditionsHold(const ControllerTransition& transition) const
{
    if (transition.hasExitTime && current_.normalized() < transition.exitTime)
        return false;
    return std::all_of(transition.conditions.begin(), transition.conditions.end(),
                       [&](const TransitionCondition& condition)
                       {
                           auto it = values_.find(condition.parameter);
                           return it != values_.end() && it->second == condition.value;
                       });
}

// Clears just the triggers this transition asked for; other set triggers stay pending, and bool
// parameters keep their value.
void Animator::consumeTriggers(const ControllerTransition& transition)
{
    for (const auto& condition : transition.conditions)
        if (const ControllerParameter* parameter = data_->parameter(condition.parameter);
            parameter && parameter->kind == ParameterKind::Trigger)
            values_[condition.parameter] = false;
}

// Time moves before transitions are checked, so a state entered in this call is posed at its
// start, not one step in.
void Animator::evaluate(float dt)
{
    load();
    if (!data_)
        return;
    current_.time += dt * current_.speed;
    if (fading_)
    {
        previous_.time += dt * previous_.speed;
        fadeElapsed_ += dt;
        // Transitions are not looked at while a fade runs, so a fade cannot be interrupted and
        // triggers set meanwhile wait. With a duration of 0.25 and steps of 0.125, the second step
        // ends the fade and checks transitions in the same call.
        fading_ = fadeElapsed_ < fadeDuration_;
    }
    if (!fading_)
        if (const ControllerTransition* taken = transitionThatHolds())
            take(*taken);
    writePose();
}

// Jumps to the state the current parameter values lead to, with no time passing and no crossfade.
void Animator::settle()
{
    load();
    if (!data_)
        return;
    fading_ = false;
    // Two states whose conditions both hold could lead to each other forever, so the number of
    // steps is capped at the number of states.
    for (size_t steps = 0; steps < data_->states.size(); ++steps)
    {
        const ControllerTransition* taken = transitionThatHolds();
        if (!taken)
            break;
        take(*taken);
        // Undoes the fade that take may have started, so writePose shows the new state alone.
        fading_ = false;
    }
    writePose();
}

// Transitions from "Any" are tried first, then those of the current state, each in file order. One
// from "Any" into the state already playing is skipped; otherwise a bool that stays true would
// restart that state again and again.
const ControllerTransition* Animator::transitionThatHolds() const
{
    for (bool fromAny : {true, false})
        for (const auto& transition : data_->transitions)
            if ((transition.from == "Any") == fromAny &&
                (fromAny ? transition.to != current_.name : transition.from == current_.name) &&
                conditionsHold(transition))
                return &transition;
    return nullptr;
}

void Animator::take(const ControllerTransition& transition)
{
    consumeTriggers(transition);
    // The copy must come before enter, which overwrites current_. The old state keeps its time and
    // speed and goes on playing through the fade.
    previous_ = current_;
    enter(current_, *data_->state(transition.to));
    fading_ = transition.duration > 0;
    fadeElapsed_ = 0;
    fadeDuration_ = transition.duration;
    fadeEase_ = transition.ease;
}

// Gathers samples first and writes them afterwards, so each mix works on clip values and not on
// what the objects hold at that moment.
void Animator::writePose()
{
    struct Entry
    {
        const AnimationTrack* track;
        TrackSample sample;
        bool mixed = false;
    };
    std::vector<Entry> pose;
    auto collect = [&](const Playing& slot)
    {
        if (!slot.clip)
            return;
        float t = slot.clipTime();
        for (size_t i = 0; i < slot.clip->tracks.size(); ++i)
            pose.push_back({&slot.clip->tracks[i], slot.clip->sample(i, t)});
    };
    collect(current_);
    if (fading_)
    {
        float w = weightOf(fadeEase_, fadeDuration_ > 0 ? fadeElapsed_ / fadeDuration_ : 1);
        // Entries below ownCount belong to the current state, those from it on to the state being
        // left.
        size_t ownCount = pose.size();
        collect(previous_);
        for (size_t i = ownCount; i < pose.size(); ++i)
        {
            Entry& old = pose[i];
            for (size_t j = 0; j < ownCount; ++j)
            {
                Entry& now = pose[j];
                if (now.track->path != old.track->path || now.track->property != old.track->property)
                    continue;
                // The current state's track decides between switching and mixing, so any property
                // with a step ease switches too.
                if (now.track->ease == Ease::Step)
                {
                    if (w < 0.5f)
                        now.sample = old.sample;
                }
                else
                    for (size_t k = 0; k < now.sample.value.size(); ++k)
                        now.sample.value[k] =
                            old.sample.value[k] + (now.sample.value[k] - old.sample.value[k]) * w;
                // The old value now lives in the current state's entry. Old entries come later in
                // the list, so writing this one as well would overwrite the mix.
                old.mixed = true;
            }
        }
    }
    for (const Entry& entry : pose)
    {
        if (entry.mixed || (applyRootMotion && isRootPosition(*entry.track)))
            continue;
        // A path that finds no object is skipped silently, so one clip can serve objects that lack
        // some of its children.
        if (GameObject* target = resolveTrackPath(gameObject(), entry.track->path))
            applyTrackSample(*target, entry.track->property, entry.sample);
    }
}

} // namespace engine
