// Animation clips: keyframed tracks that drive properties of an object and its children, read from
// data/anim/NAME.json (the format is in docs/animation-format.md). Clips are immutable once loaded and
// shared by every player that uses them.
#pragma once

#include "engine/core/Math.h"
#include "engine/core/Value.h"

#include <array>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace engine
{

class GameObject;

/// What happens when a clip's time runs past its ends.
enum class WrapMode
{
    Once,    ///< holds the end pose and finishes
    Loop,    ///< starts over
    PingPong ///< runs back and forth
};

/// How values between two keys are found.
enum class Ease
{
    Linear,
    EaseInOut, ///< smoothstep between the keys
    Step       ///< the earlier key's value until the next key
};

/// The properties a track can drive.
enum class AnimatedProperty
{
    LocalPosition,  ///< x, y, z in world units (local to the parent)
    LocalPositionX, ///< one axis of the local position
    LocalPositionY,
    LocalPositionZ,
    LocalEulerZ,      ///< z rotation in degrees
    LocalScale,       ///< x, y, z
    SpriteColor,      ///< r, g, b, a of the SpriteRenderer
    SpriteAlpha,      ///< alpha of the SpriteRenderer, colour kept
    ImageColor,       ///< r, g, b, a of the UI Image
    ImageAlpha,       ///< alpha of the UI Image, colour kept
    Active,           ///< the object's active flag (0 or 1; always stepped)
    AnchoredPosition, ///< x, y of the RectTransform, canvas units
    Sprite            ///< the SpriteRenderer's sprite by resource name (always stepped)
};

/// Number of floats a property takes (0 for Sprite, which takes a name).
int propertyArity(AnimatedProperty property);

/// One key of a track: a time in seconds and a value (the first propertyArity floats are used; a
/// sprite key carries a resource name instead).
struct Keyframe
{
    float time = 0;
    std::array<float, 4> value{};
    std::string sprite;
};

/// One animated property of one target.
struct AnimationTrack
{
    /// Target below the animated object: child names or child indices separated by '/'; "" is the
    /// object itself.
    std::string path;
    AnimatedProperty property = AnimatedProperty::LocalPosition;
    Ease ease = Ease::Linear;
    /// Keys in increasing time; never empty in a loaded clip.
    std::vector<Keyframe> keys;
};

/// The value of one track at one time.
struct TrackSample
{
    std::array<float, 4> value{};
    /// Sprite tracks: the resource name; empty for other properties.
    std::string sprite;
};

/// A loaded clip.
class AnimationClip
{
  public:
    /// The resource name.
    std::string name;
    /// Length in seconds (>= 0).
    float length = 0;
    WrapMode wrap = WrapMode::Once;
    std::vector<AnimationTrack> tracks;

    /// The clip-local time (0..length) at which a player's time t is sampled: clamped for Once,
    /// wrapped for Loop and PingPong.
    float localTime(float t) const { return localTime(t, wrap); }
    /// The same with another wrap mode (controller states choose their own).
    float localTime(float t, WrapMode mode) const;
    /// Value of track `index` at clip-local time t (0..length).
    TrackSample sample(size_t index, float t) const;
};

using ClipRef = std::shared_ptr<const AnimationClip>;

/// The clip of a resource name, loaded once and cached; null (after one error line naming the file and
/// the key) when missing or malformed.
ClipRef loadAnimationClip(const std::string& name);
/// Builds a clip from its file's text; `file` names the source in messages. On failure returns null and sets
/// `error` to a message naming the file and the key.
ClipRef parseAnimationClip(std::string_view text, const std::string& name, const std::string& file,
                           std::string& error);
/// Forgets the cached clips and controllers (tests that rewrite files).
void clearAnimationCache();
/// Reads the text of data/anim/NAME.json; sets `file` to the file's path for messages, or `error` when it
/// is missing or unreadable.
std::optional<std::string> readAnimationFile(const std::string& name, std::string& file, std::string& error);

/// A malformed animation data file; the message names the file and the key.
class AnimationDataError : public std::runtime_error
{
  public:
    using std::runtime_error::runtime_error;
};

/// A position in an animation data file while it is read: a value and its key path. Every
/// accessor throws AnimationDataError naming the file and the key when the value is not as expected.
class DataCursor
{
  public:
    DataCursor(const Value& value, const std::string& file, std::string path = {})
        : value_(value), file_(file), path_(std::move(path))
    {
    }
    const Value& value() const { return value_; }
    bool has(const char* key) const { return value_.contains(key); }
    /// A member of an object (which must exist).
    DataCursor operator[](const char* key) const;
    /// An element of a list (which must exist).
    DataCursor at(size_t index) const;
    /// Number of elements of a list (fails for anything else).
    size_t listSize() const;
    /// Fails unless the value is an object whose keys are all among `allowed`.
    void expectKeys(std::initializer_list<const char*> allowed) const;
    float number() const;
    bool boolean() const;
    std::string string() const;
    [[noreturn]] void fail(const std::string& message) const;

  private:
    const Value& value_;
    const std::string& file_;
    std::string path_;
};

/// Reads an animation data file's text (JSON, comments allowed), refusing oversized or too deeply
/// nested input; nothing (with `error` set, naming the file) on failure.
std::optional<Value> parseAnimationData(std::string_view text, const std::string& file, std::string& error);

/// The object a track path names below `root` (names or indices separated by '/'); null when absent.
GameObject* resolveTrackPath(GameObject& root, std::string_view path);
/// Writes a sampled value to a target object's property.
void applyTrackSample(GameObject& target, AnimatedProperty property, const TrackSample& sample);

} // namespace engine
