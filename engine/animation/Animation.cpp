// Design note: a player keeps one state per name in `clips`, created (and its clip loaded) on first use
// and kept in place, so AnimationState pointers stay valid while the player lives. At most one state
// plays. `rewind_` carries the "start over" rule: it is set when a clip finishes or is stopped and
// cleared by setTime, and `play` moves a rewinding clip to its start or end by the sign of its speed.
#include "engine/animation/Animation.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"

namespace engine
{

namespace
{
/// Times this close to an end count as there (frame times do not add up exactly in floats).
constexpr float kEndTolerance = 1e-4f;

// Goes through the clip cache, so asking again costs a lookup. A clip that failed to load has
// length 0.
float clipLength(const std::string& name)
{
    ClipRef clip = loadAnimationClip(name);
    return clip ? clip->length : 0;
}
} // namespace

// The value is stored as given, without limiting it to the clip. Clearing rewind_ makes it count:
// after a 2 second clip finishes, setTime(0.5) and play start at 0.5 instead of 0.
void AnimationState::setTime(float seconds)
{
    time_ = seconds;
    rewind_ = false;
}

// The playback states are left out on purpose: each player owns its own, and the copy creates
// fresh ones on first use, stopped and at time 0.
Animation::Animation(const Animation& other)
    : Component(other), clips(other.clips), defaultClip(other.defaultClip),
      playAutomatically(other.playAutomatically)
{
}

void Animation::describe(TypeBuilder<Animation>& type)
{
    type.field("clips", &Animation::clips)
        .field("defaultClip", &Animation::defaultClip)
        .field("playAutomatically", &Animation::playAutomatically)
        .property("playing", [](const Animation& player) { return Value(player.isPlaying()); })
        .property("states",
                  [](const Animation& player)
                  {
                      Value states = Value::object();
                      for (const std::string& name : player.clips)
                      {
                          // The player is const here, so no state can be created for a clip that
                          // has none yet. This default one supplies time 0, speed 1 and not
                          // playing, and the length is looked up separately.
                          AnimationState unused;
                          const AnimationState* state = &unused;
                          for (const auto& known : player.states_)
                              if (known->name() == name)
                                  state = known.get();
                          float length = state == &unused ? clipLength(name) : state->length();
                          states[name] = Value::object({{"time", state->time()},
                                                        {"speed", state->speed()},
                                                        {"length", length},
                                                        {"playing", state->playing()}});
                      }
                      return states;
                  })
        .operation("play", static_cast<void (Animation::*)()>(&Animation::play))
        .operation("playClip", static_cast<void (Animation::*)(const std::string&)>(&Animation::play))
        .operation("stop", static_cast<void (Animation::*)()>(&Animation::stop));
}

void Animation::start()
{
    // Loads every clip now, before playback asks for one.
    syncStates();
    // The name check keeps a player without clips from logging an error at every start.
    if (playAutomatically && !defaultClipName().empty())
        play();
}

// Adds what is missing and removes nothing, so a name taken out of clips keeps its state. A name
// listed twice gets a single state.
void Animation::syncStates()
{
    for (const std::string& name : clips)
    {
        bool known = false;
        for (const auto& state : states_)
            known = known || state->name_ == name;
        if (known)
            continue;
        // Each state has its own allocation, so growth of the vector does not move it and pointers
        // handed out earlier stay valid. A clip that fails to load still gets a state, with a null
        // clip_.
        auto state = std::make_unique<AnimationState>();
        state->name_ = name;
        state->clip_ = loadAnimationClip(name);
        states_.push_back(std::move(state));
    }
}

// Returns a reference, so the empty result needs a static string that outlives the call.
const std::string& Animation::defaultClipName() const
{
    static const std::string none;
    if (!defaultClip.empty())
        return defaultClip;
    return clips.empty() ? none : clips.front();
}

AnimationState* Animation::state(const std::string& clipName)
{
    // The current list decides, even if a state from an earlier list still exists under that name.
    if (std::find(clips.begin(), clips.end(), clipName) == clips.end())
        return nullptr;
    syncStates();
    for (const auto& state : states_)
        if (state->name_ == clipName)
            return state.get();
    return nullptr;
}

void Animation::play()
{
    play(defaultClipName());
}

// An unknown name returns before anything is stopped, so the clip that was playing goes on.
void Animation::play(const std::string& clipName)
{
    AnimationState* chosen = state(clipName);
    if (!chosen)
    {
        log::error("Animation on " + gameObject().path() + ": no clip '" + clipName + "'");
        return;
    }
    // The chosen state is skipped so that playing a clip that already runs does not mark it for a
    // rewind.
    for (const auto& state : states_)
        if (state.get() != chosen && state->playing_)
        {
            state->playing_ = false;
            state->rewind_ = true;
        }
    playState(*chosen);
}

// Does nothing for a clip that already plays, so calling play every frame does not restart it.
void Animation::playState(AnimationState& state)
{
    if (state.playing_)
        return;
    // With a length of 2, speed 1 restarts at 0 and speed −1 at 2. Without the flag the time stays
    // where setTime or earlier playback left it.
    if (state.rewind_)
        state.time_ = state.speed_ < 0 ? state.length() : 0;
    state.rewind_ = false;
    state.playing_ = true;
    // advance compares this with the current frame and leaves the time alone in that frame, so the
    // start pose is shown once.
    state.playedFrame_ = world().frameCount();
}

void Animation::stop()
{
    for (const auto& state : states_)
        if (state->playing_)
        {
            state->playing_ = false;
            state->rewind_ = true;
        }
}

// Looks the state up through state(), which may create and load it. A name that is unknown or not
// playing is ignored without a message.
void Animation::stop(const std::string& clipName)
{
    if (AnimationState* stopped = state(clipName); stopped && stopped->playing_)
    {
        stopped->playing_ = false;
        stopped->rewind_ = true;
    }
}

bool Animation::isPlaying() const
{
    return std::any_of(states_.begin(), states_.end(), [](const auto& state) { return state->playing_; });
}

// Searches the existing states only, so asking never loads a clip.
bool Animation::isPlaying(const std::string& clipName) const
{
    return std::any_of(states_.begin(), states_.end(),
                       [&](const auto& state) { return state->playing_ && state->name_ == clipName; });
}

void Animation::advance(float dt)
{
    for (const auto& owned : states_)
    {
        AnimationState& state = *owned;
        if (!state.playing_)
            continue;
        if (state.playedFrame_ != world().frameCount())
            state.time_ += dt * state.speed_;
        bool finished = false;
        // Only these can finish; loop and ping-pong clips run until stopped. A state without a
        // clip counts as Once with length 0, so at speed 1 from time 0 it finishes on its first
        // advance.
        if (!state.clip_ || state.clip_->wrap == WrapMode::Once)
        {
            // Each direction tests only its own end. At speed −1 a time of 3 in a 2 second clip
            // does not finish: localTime holds the end pose until the time falls below 2. With
            // speed 0 neither test passes and the clip keeps playing in place.
            if (state.speed_ > 0 && state.time_ >= state.length() - kEndTolerance)
            {
                // Snaps to the exact end before the pose is written. For length 2, a time of
                // 1.99995 already counts as finished and would otherwise leave the object slightly
                // short of its last pose.
                state.time_ = state.length();
                finished = true;
            }
            else if (state.speed_ < 0 && state.time_ <= kEndTolerance)
            {
                state.time_ = 0;
                finished = true;
            }
        }
        // Written on the finishing frame too, since later frames skip a state that is not playing.
        writePose(state);
        if (finished)
        {
            state.playing_ = false;
            state.rewind_ = true;
        }
    }
}

// Targets are looked up again each time, so children added or renamed during playback are picked
// up. A track whose path leads nowhere is skipped and the rest still apply. Tracks are written in
// file order, so the later of two tracks on one property wins.
void Animation::writePose(const AnimationState& state)
{
    if (!state.clip_)
        return;
    const AnimationClip& clip = *state.clip_;
    float t = clip.localTime(state.time_);
    for (size_t i = 0; i < clip.tracks.size(); ++i)
        if (GameObject* target = resolveTrackPath(gameObject(), clip.tracks[i].path))
            applyTrackSample(*target, clip.tracks[i].property, clip.sample(i, t));
}

} // namespace engine
