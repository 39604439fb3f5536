// The animation controller: a small state machine over clips, driven by boolean and trigger parameters.
// Controller data lives in data/anim/NAME.json (format in docs/animation-format.md) and is shared.
//
// Once per frame, in the Animation phase (after the frame steps, so a parameter set there acts in the
// same frame), an enabled controller advances its state's clip, finishes a running crossfade, then takes
// the first transition (in file order; transitions from "Any" first) whose conditions hold and writes
// the pose. While a crossfade runs no other transition is taken. A trigger is consumed by the
// transition that uses it. A disabled controller evaluates and writes nothing; its parameters keep
// their values and can still be set.
#pragma once

#include "engine/animation/AnimationClip.h"
#include "engine/core/Component.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace engine
{

template <class T> class TypeBuilder;

/// Parameter kinds.
enum class ParameterKind
{
    Bool,
    Trigger
};

/// One parameter of a controller and its starting value.
struct ControllerParameter
{
    std::string name;
    ParameterKind kind = ParameterKind::Bool;
    bool defaultValue = false;
};

/// One state: a clip played at a speed, looping or holding its end.
struct ControllerState
{
    std::string name;
    /// Clip resource name; empty for a state that drives nothing.
    std::string clip;
    float speed = 1;
    bool loop = false;
};

/// One condition of a transition: a bool parameter equals a value, or a trigger is set.
struct TransitionCondition
{
    std::string parameter;
    bool value = true;
};

/// A transition between states; all conditions must hold (AND).
struct ControllerTransition
{
    /// Source state name, or "Any".
    std::string from;
    std::string to;
    std::vector<TransitionCondition> conditions;
    bool hasExitTime = false;
    /// Normalised time of the source state (1 = its clip's end) from which it may fire.
    float exitTime = 1;
    /// Crossfade length in seconds; 0 switches at once.
    float duration = 0;
    /// Shape of the crossfade weight over the duration.
    Ease ease = Ease::Linear;
};

/// Loaded controller data.
struct AnimatorController
{
    std::string name;
    std::vector<ControllerParameter> parameters;
    std::vector<ControllerState> states;
    std::string defaultState;
    std::vector<ControllerTransition> transitions;

    const ControllerState* state(const std::string& stateName) const;
    const ControllerParameter* parameter(const std::string& parameterName) const;
};

using ControllerRef = std::shared_ptr<const AnimatorController>;

/// The controller of a resource name, loaded once and cached; null after one error line naming the
/// file and the key.
ControllerRef loadAnimatorController(const std::string& name);
/// Builds controller data from JSON text; null with `error` naming the file and the key on failure.
ControllerRef parseAnimatorController(std::string_view text, const std::string& name, const std::string& file,
                                      std::string& error);

/// Forgets the cached controllers (clearAnimationCache calls this).
void clearControllerCache();

/// Component "Animator": runs a controller on its object.
class Animator : public Component
{
  public:
    /// Controller resource name (data/anim/NAME.json).
    std::string controller;
    /// While true the controller leaves the object's own position alone (code places the object).
    bool applyRootMotion = false;

    static void describe(TypeBuilder<Animator>& type);

    Animator() = default;
    Animator(const Animator& other);

    void awake() override;

    /// Sets a bool parameter; an unknown name is logged once and ignored.
    void setBool(const std::string& name, bool value);
    /// A bool parameter's value (false, logged once, for an unknown name).
    bool getBool(const std::string& name) const;
    /// Sets a trigger; it stays set until a transition uses it or it is reset.
    void setTrigger(const std::string& name);
    void resetTrigger(const std::string& name);
    bool hasParameter(const std::string& name) const;
    /// Every parameter and its value.
    const std::map<std::string, bool>& parameters() const { return values_; }
    /// Name of the current state ("" without a controller). During a crossfade, the target state.
    const std::string& currentState() const { return current_.name; }
    /// True while a crossfade runs.
    bool inTransition() const { return fading_; }

    /// Advances by dt seconds, takes transitions and writes the pose (the Animation phase calls this).
    void evaluate(float dt);
    /// Goes at once where the parameters lead: ends a crossfade, takes each transition that holds with
    /// no crossfade (each state at most once), and writes the pose.
    void settle();

  private:
    struct Playing
    {
        std::string name;
        ClipRef clip;
        float speed = 1;
        bool loop = false;
        float time = 0;
        float clipTime() const;
        float normalized() const;
    };
    void load();
    void enter(Playing& slot, const ControllerState& state);
    bool conditionsHold(const ControllerTransition& transition) const;
    void consumeTriggers(const ControllerTransition& transition);
    /// The first transition out of the current state whose conditions hold ("Any" ones first), or null.
    const ControllerTransition* transitionThatHolds() const;
    /// Leaves the current state by the transition, starting its crossfade.
    void take(const ControllerTransition& transition);
    void writePose();
    void reportUnknown(const std::string& name) const;

    ControllerRef data_;
    std::string loadedName_;
    std::map<std::string, bool> values_;
    Playing current_;
    Playing previous_;
    bool fading_ = false;
    float fadeElapsed_ = 0;
    float fadeDuration_ = 0;
    Ease fadeEase_ = Ease::Linear;
    mutable std::set<std::string> reported_;
};

} // namespace engine
