// The clip player: plays one of its named clips at a time on its object, forwards or backwards.
//
// Time rules the game relies on: `play` starts from the time last set on the clip's state, so a time set
// just before `play` is where the clip starts; a clip that finished (or was stopped) and is played again
// without a new time starts over from its start (speed > 0) or its end (speed < 0). A time beyond the
// length holds the end pose until the clip has run back inside it. A finished clip holds its last pose
// and reports not playing. The Animation phase advances a playing clip by dt × speed each frame (not in
// the frame in which it was played from a frame step, which shows the start pose) and writes its pose.
#pragma once

#include "engine/animation/AnimationClip.h"
#include "engine/core/Component.h"

#include <memory>
#include <string>
#include <vector>

namespace engine
{

template <class T> class TypeBuilder;

/// Playback state of one clip of a player; owned by the player, valid while it lives.
class AnimationState
{
  public:
    /// The clip's resource name.
    const std::string& name() const { return name_; }
    /// Length of the clip in seconds (0 when the clip could not be loaded).
    float length() const { return clip_ ? clip_->length : 0; }
    /// Playback time in seconds.
    float time() const { return time_; }
    /// Sets the time; the next `play` starts here.
    void setTime(float seconds);
    /// Speed factor: 1 normal, −1 backwards.
    float speed() const { return speed_; }
    void setSpeed(float speed) { speed_ = speed; }
    /// True while the clip plays.
    bool playing() const { return playing_; }
    const ClipRef& clip() const { return clip_; }

  private:
    friend class Animation;
    std::string name_;
    ClipRef clip_;
    float time_ = 0;
    float speed_ = 1;
    bool playing_ = false;
    /// Set when the clip finished or was stopped and no time was set since.
    bool rewind_ = false;
    long long playedFrame_ = -1;
};

/// Component "Animation": a clip player.
class Animation : public Component
{
  public:
    /// Resource names of the clips (data/anim/NAME.json).
    std::vector<std::string> clips;
    /// Clip played by `play()`; empty means the first of `clips`.
    std::string defaultClip;
    /// Plays the default clip when the component starts.
    bool playAutomatically = true;

    static void describe(TypeBuilder<Animation>& type);

    Animation() = default;
    Animation(const Animation& other);

    void start() override;

    /// Plays the default clip.
    void play();
    /// Plays a clip by name and stops the others; an unknown name is logged and ignored.
    void play(const std::string& clipName);
    /// Stops every clip; poses stay as they are.
    void stop();
    /// Stops one clip.
    void stop(const std::string& clipName);
    /// True while any clip plays.
    bool isPlaying() const;
    /// True while this clip plays.
    bool isPlaying(const std::string& clipName) const;
    /// The state of a clip of this player (loading it on first use); null for a name not in `clips`.
    AnimationState* state(const std::string& clipName);
    /// The name of the default clip (or "" when the player has none).
    const std::string& defaultClipName() const;

    /// Advances the playing clip by dt seconds and writes its pose (the Animation phase calls this).
    void advance(float dt);

  private:
    void syncStates();
    void writePose(const AnimationState& state);
    void playState(AnimationState& state);

    std::vector<std::unique_ptr<AnimationState>> states_;
};

} // namespace engine
