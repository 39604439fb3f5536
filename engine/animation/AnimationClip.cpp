// Design note: a clip file is parsed into tracks of keys once, strictly (unknown keys, wrong types and
// unordered keys are errors naming the file and the key) and cached by resource name; a failed load is
// cached too, so a broken file logs one error, not one per frame.
#include "engine/animation/AnimationClip.h"

#include "engine/animation/Animator.h"
#include "engine/core/FileRead.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/ValueText.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiImage.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace engine
{

namespace
{

// 1 << 20 is 1048576 bytes. The limit is applied when a file is read and again when text is
// parsed, since text can reach the parser without passing through readAnimationFile.
constexpr size_t kMaxFileBytes = 1 << 20;
// Bounds how deeply lists and objects may nest, so that a malformed file ends in an error rather
// than deep recursion.
constexpr int kMaxDepth = 32;

// arity is how many numbers follow the time in a key. It is 0 for the sprite property, whose keys
// carry a name instead.
struct PropertyEntry
{
    AnimatedProperty property;
    std::string_view name;
    int arity;
};

// The names are the spellings accepted in clip files. A new property needs a row here and a case
// in applyTrackSample; without the row entryOf falls back to the first entry and its arity of 3.
constexpr PropertyEntry kProperties[] = {
    {AnimatedProperty::LocalPosition, "localPosition", 3},
    {AnimatedProperty::LocalPositionX, "localPosition.x", 1},
    {AnimatedProperty::LocalPositionY, "localPosition.y", 1},
    {AnimatedProperty::LocalPositionZ, "localPosition.z", 1},
    {AnimatedProperty::LocalEulerZ, "localEulerAngles.z", 1},
    {AnimatedProperty::LocalScale, "localScale", 3},
    {AnimatedProperty::SpriteColor, "spriteColor", 4},
    {AnimatedProperty::SpriteAlpha, "spriteAlpha", 1},
    {AnimatedProperty::ImageColor, "imageColor", 4},
    {AnimatedProperty::ImageAlpha, "imageAlpha", 1},
    {AnimatedProperty::Active, "active", 1},
    {AnimatedProperty::AnchoredPosition, "anchoredPosition", 2},
    {AnimatedProperty::Sprite, "sprite", 0},
};

const PropertyEntry& entryOf(AnimatedProperty property)
{
    for (const auto& entry : kProperties)
        if (entry.property == property)
            return entry;
    return kProperties[0];
}

// An on/off state and a sprite name have no values in between, so blending two keys would mean
// nothing.
bool alwaysStepped(AnimatedProperty property)
{
    return property == AnimatedProperty::Active || property == AnimatedProperty::Sprite;
}

// Reads one [time, values...] list and throws through fail on any mismatch.
Keyframe readKey(const DataCursor& key, AnimatedProperty property)
{
    int arity = propertyArity(property);
    // The time counts as one element: localPosition needs 1 + 3 = 4, spriteAlpha 2, and a sprite
    // key 2 because its name stands in place of numbers.
    size_t expected = static_cast<size_t>(property == AnimatedProperty::Sprite ? 2 : 1 + arity);
    if (!key.value().isArray() || key.listSize() != expected)
        key.fail("expected [time, " +
                 (property == AnimatedProperty::Sprite ? std::string("sprite name")
                                                       : std::to_string(arity) + " number(s)") +
                 "]");
    Keyframe frame;
    frame.time = key.at(0).number();
    if (frame.time < 0)
        key.at(0).fail("a key time cannot be negative");
    if (property == AnimatedProperty::Sprite)
    {
        frame.sprite = key.at(1).string();
        // The name is later handed to loadSprite, so an unsuitable one is reported here, with its
        // place in the file, rather than during playback.
        if (!isSafeResourceName(frame.sprite))
            key.at(1).fail("not a plain sprite resource name");
    }
    else if (property == AnimatedProperty::Active && key.at(1).value().isBool())
        frame.value[0] = key.at(1).boolean() ? 1.0f : 0.0f;
    else
        for (int i = 0; i < arity; ++i)
            frame.value[static_cast<size_t>(i)] = key.at(static_cast<size_t>(1 + i)).number();
    return frame;
}

// property and keys are required, because operator[] fails on a missing key. path and ease are
// optional and keep the track's defaults when absent.
AnimationTrack readTrack(const DataCursor& track)
{
    track.expectKeys({"path", "property", "keys", "ease"});
    AnimationTrack result;
    if (track.has("path"))
        result.path = track["path"].string();
    std::string property = track["property"].string();
    auto found = std::find_if(std::begin(kProperties), std::end(kProperties),
                              [&](const PropertyEntry& entry) { return entry.name == property; });
    if (found == std::end(kProperties))
        track["property"].fail("unknown property '" + property + "'");
    result.property = found->property;
    if (track.has("ease"))
    {
        std::string ease = track["ease"].string();
        if (ease == "linear")
            result.ease = Ease::Linear;
        else if (ease == "easeInOut")
            result.ease = Ease::EaseInOut;
        else if (ease == "step")
            result.ease = Ease::Step;
        else
            track["ease"].fail("expected linear, easeInOut or step");
    }
    // Comes after the ease word is read, so a misspelt word is still reported even for a property
    // that ignores it.
    if (alwaysStepped(result.property))
        result.ease = Ease::Step;
    DataCursor keys = track["keys"];
    size_t count = keys.listSize();
    // sample reads the first key without checking, so a track must never be empty.
    if (count == 0)
        keys.fail("a track needs at least one key");
    for (size_t k = 0; k < count; ++k)
    {
        result.keys.push_back(readKey(keys.at(k), result.property));
        // sample's binary search needs this order. Equal times are allowed and make a jump: from
        // that time on, the later key holds.
        if (k > 0 && result.keys[k].time < result.keys[k - 1].time)
            keys.at(k).fail("keys must be in time order");
    }
    return result;
}

float smooth(float u)
{
    return u * u * (3 - 2 * u);
}

// fmod keeps the sign of t, so a negative remainder is shifted up by one period: −0.5 with period
// 2 gives 1.5. The period must be above 0, which localTime ensures.
float positiveModulo(float t, float period)
{
    float m = std::fmod(t, period);
    return m < 0 ? m + period : m;
}

// A null entry records a load that failed, so a lookup must tell "found but null" from "not
// found".
std::map<std::string, ClipRef>& clipCache()
{
    static std::map<std::string, ClipRef> cache;
    return cache;
}

// The alpha properties change only a, so a colour set by another track or by code keeps its red,
// green and blue.
void setColor(Color& color, AnimatedProperty property, const std::array<float, 4>& value)
{
    if (property == AnimatedProperty::SpriteAlpha || property == AnimatedProperty::ImageAlpha)
        color.a = value[0];
    else
        color = {value[0], value[1], value[2], value[3]};
}

} // namespace

int propertyArity(AnimatedProperty property)
{
    return entryOf(property).arity;
}

// Throws when this value is not an object or lacks the key, so the result always stands for a
// value that exists. Use has() first for an optional key.
DataCursor DataCursor::operator[](const char* key) const
{
    if (!value_.isObject())
        fail("expected an object");
    const Value* member = value_.find(key);
    std::string path = path_.empty() ? std::string(key) : path_ + "." + key;
    // The cursor is made with the member's path only for the message, which then names the missing
    // key, as in "tracks[0].keys: missing".
    if (!member)
        DataCursor(value_, file_, path).fail("missing");
    return DataCursor(*member, file_, path);
}

DataCursor DataCursor::at(size_t index) const
{
    std::string path = path_ + "[" + std::to_string(index) + "]";
    // listSize also throws if the value is not a list, so the index below is applied only to an
    // array.
    if (index >= listSize())
        DataCursor(value_, file_, path).fail("missing");
    return DataCursor(value_[index], file_, path);
}

size_t DataCursor::listSize() const
{
    if (!value_.isArray())
        fail("expected a list");
    return value_.size();
}

// Looks for extra keys only; missing ones are reported when they are read. A misspelt optional key
// such as "eas" is thus an error instead of being silently ignored.
void DataCursor::expectKeys(std::initializer_list<const char*> allowed) const
{
    if (!value_.isObject())
        fail("expected an object");
    for (const auto& entry : value_.asObject())
    {
        const std::string& key = entry.first;
        if (std::none_of(allowed.begin(), allowed.end(), [&](const char* name) { return key == name; }))
            DataCursor(entry.second, file_, path_.empty() ? key : path_ + "." + key).fail("unknown key");
    }
}

float DataCursor::number() const
{
    if (!value_.isNumber())
        fail("expected a number");
    double value = value_.asDouble();
    // Tested as a double before narrowing, so infinities, NaN and magnitudes above 1e9 never reach
    // a float.
    if (!std::isfinite(value) || std::fabs(value) > 1e9)
        fail("number out of range");
    return static_cast<float>(value);
}

bool DataCursor::boolean() const
{
    if (!value_.isBool())
        fail("expected true or false");
    return value_.asBool();
}

std::string DataCursor::string() const
{
    if (!value_.isString())
        fail("expected a string");
    return value_.asString();
}

// Always throws, and the checks in this class rely on that by reading the value straight after
// them. The message has the form "file: tracks[0].keys[1]: reason", with "(top)" for an empty
// path.
void DataCursor::fail(const std::string& message) const
{
    throw AnimationDataError(file_ + ": " + (path_.empty() ? std::string("(top)") : path_) + ": " + message);
}

// file is used only in messages; nothing is opened here. error is written only on failure, so
// callers should go by the returned optional.
std::optional<Value> parseAnimationData(std::string_view text, const std::string& file, std::string& error)
{
    if (text.size() > kMaxFileBytes)
    {
        error = file + ": larger than " + std::to_string(kMaxFileBytes) + " bytes";
        return std::nullopt;
    }
    std::string reason;
    std::optional<Value> data = parseValueText(text, {.comments = true, .maxDepth = kMaxDepth}, reason);
    if (!data)
        error = file + ": " + reason;
    return data;
}

// Maps any playback time, negative or past the end, into 0 to length.
float AnimationClip::localTime(float t, WrapMode mode) const
{
    // Also keeps a period of 0 out of positiveModulo, where fmod would give NaN.
    if (length <= 0)
        return 0;
    switch (mode)
    {
    case WrapMode::Loop:
        // With length 2, a time of 5 gives 1 and a time of exactly 2 gives 0, so a loop shows its
        // first pose again at the seam.
        return positiveModulo(t, length);
    case WrapMode::PingPong:
    {
        // One period is there and back. With length 2, a time of 3 lies on the way back and gives
        // 4 − 3 = 1, and 5 wraps to 1 on the way out.
        float m = positiveModulo(t, 2 * length);
        return m <= length ? m : 2 * length - m;
    }
    case WrapMode::Once:
        break;
    }
    return clampf(t, 0, length);
}

// index must be a valid track. t is expected to have gone through localTime already, since no
// wrapping happens here.
TrackSample AnimationClip::sample(size_t index, float t) const
{
    const AnimationTrack& track = tracks[index];
    const auto& keys = track.keys;
    // Finds the first key strictly after t, so a key at exactly t already counts as reached, and
    // of several keys at one time the last applies.
    auto next = std::upper_bound(keys.begin(), keys.end(), t,
                                 [](float time, const Keyframe& key) { return time < key.time; });
    TrackSample result;
    // No blending is needed before the first key, which is held backwards, after the last key,
    // which is held onwards, or in a stepped track, which holds the key most recently reached.
    if (next == keys.begin() || next == keys.end() || track.ease == Ease::Step)
    {
        const Keyframe& key = next == keys.begin() ? keys.front() : *(next - 1);
        result.value = key.value;
        result.sprite = key.sprite;
        return result;
    }
    const Keyframe& before = *(next - 1);
    float span = next->time - before.time;
    // With keys at 0 and 2, t = 0.5 gives u = 0.25; easeInOut then turns that into 0.15625.
    float u = span > 0 ? (t - before.time) / span : 1;
    if (track.ease == Ease::EaseInOut)
        u = smooth(u);
    // All slots are blended whatever the property's arity, because applyTrackSample reads only the
    // ones it uses. The sprite name is not filled in, as sprite tracks are always stepped and
    // return above.
    for (size_t i = 0; i < result.value.size(); ++i)
        result.value[i] = before.value[i] + (next->value[i] - before.value[i]) * u;
    return result;
}

// Text to clip without touching the cache or the log. Returns null with error set on failure.
ClipRef parseAnimationClip(std::string_view text, const std::string& name, const std::string& file,
                           std::string& error)
{
    auto data = parseAnimationData(text, file, error);
    if (!data)
        return nullptr;
    // The cursor calls report problems by throwing; the handler below turns that into the error
    // text. The half-built clip is dropped, so a clip is either complete or null.
    try
    {
        DataCursor top(*data, file);
        top.expectKeys({"length", "wrap", "tracks"});
        auto clip = std::make_shared<AnimationClip>();
        clip->name = name;
        clip->length = top["length"].number();
        if (clip->length < 0)
            top["length"].fail("a length cannot be negative");
        if (top.has("wrap"))
        {
            std::string wrap = top["wrap"].string();
            if (wrap == "once")
                clip->wrap = WrapMode::Once;
            else if (wrap == "loop")
                clip->wrap = WrapMode::Loop;
            else if (wrap == "pingpong")
                clip->wrap = WrapMode::PingPong;
            else
                top["wrap"].fail("expected once, loop or pingpong");
        }
        // An empty list is accepted and gives a clip that runs for its length but writes nothing.
        DataCursor tracks = top["tracks"];
        for (size_t i = 0; i < tracks.listSize(); ++i)
            clip->tracks.push_back(readTrack(tracks.at(i)));
        return clip;
    }
    catch (const AnimationDataError& failure)
    {
        error = failure.what();
        return nullptr;
    }
}

// Callers get null for a broken clip and must check. Later calls return the cached null without
// reading the file or logging again.
ClipRef loadAnimationClip(const std::string& name)
{
    auto& cache = clipCache();
    if (auto it = cache.find(name); it != cache.end())
        return it->second;
    std::string file, error;
    ClipRef clip;
    if (auto text = readAnimationFile(name, file, error))
        clip = parseAnimationClip(*text, name, file, error);
    if (!clip)
        log::error("Animation clip '" + name + "' skipped: " + error);
    // Stored even when null; without that, a missing clip would be searched for and logged on each
    // request.
    cache[name] = clip;
    return clip;
}

// Fills file with the best name known so far, for use in messages: first the expected relative
// path, then the real one once the resource is found.
std::optional<std::string> readAnimationFile(const std::string& name, std::string& file, std::string& error)
{
    file = "anim/" + name + ".json";
    auto path = findResource(name, ResourceKind::Animation);
    if (!path)
    {
        error = file + ": no such resource";
        return std::nullopt;
    }
    file = path->string();
    std::string problem;
    std::optional<std::string> text = readRegularFile(*path, kMaxFileBytes, &problem);
    if (!text)
        error = file + ": " + problem;
    return text;
}

// Walks down one path part at a time and returns null as soon as a part matches nothing. An empty
// path is the root itself, and "Arm/0" is the first child of the child named Arm.
GameObject* resolveTrackPath(GameObject& root, std::string_view path)
{
    GameObject* at = &root;
    while (!path.empty() && at)
    {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        GameObject* named = nullptr;
        // Names are tried before positions, so a child actually called "2" wins over the child at
        // index 2. Among children with equal names the first is taken.
        for (GameObject* child : at->children())
            if (child->name() == part)
            {
                named = child;
                break;
            }
        if (!named)
        {
            int index = -1;
            auto [end, failure] = std::from_chars(part.data(), part.data() + part.size(), index);
            // The whole part must be a number: "3a" parses as 3 but stops before the end, so it is
            // not taken as an index.
            if (failure == std::errc() && end == part.data() + part.size())
                named = at->child(index);
        }
        at = named;
    }
    return at;
}

// Writes one sampled value to the object. If the component a property belongs to is absent, the
// value is dropped without a message, since this runs every frame.
void applyTrackSample(GameObject& target, AnimatedProperty property, const TrackSample& sample)
{
    Transform& transform = target.transform();
    const auto& v = sample.value;
    switch (property)
    {
    case AnimatedProperty::LocalPosition:
        transform.setLocalPosition({v[0], v[1], v[2]});
        break;
    case AnimatedProperty::LocalPositionX:
    case AnimatedProperty::LocalPositionY:
    case AnimatedProperty::LocalPositionZ:
    {
        // Reads the current position and replaces a single component, so separate x and y tracks
        // add up and an axis without a track keeps its value.
        Vec3 p = transform.localPosition();
        float* axis = property == AnimatedProperty::LocalPositionX   ? &p.x
                      : property == AnimatedProperty::LocalPositionY ? &p.y
                                                                     : &p.z;
        *axis = v[0];
        transform.setLocalPosition(p);
        break;
    }
    case AnimatedProperty::LocalEulerZ:
    {
        // Only z is animated; x and y are read back and passed through.
        Vec3 euler = transform.localEulerAngles();
        transform.setLocalEulerAngles({euler.x, euler.y, v[0]});
        break;
    }
    case AnimatedProperty::LocalScale:
        transform.setLocalScale({v[0], v[1], v[2]});
        break;
    case AnimatedProperty::SpriteColor:
    case AnimatedProperty::SpriteAlpha:
        if (auto* renderer = target.getComponent<SpriteRenderer>())
            setColor(renderer->color, property, v);
        break;
    case AnimatedProperty::Sprite:
        // The name is compared first so that a held key does not look up and assign the same
        // sprite on every frame.
        if (auto* renderer = target.getComponent<SpriteRenderer>();
            renderer && renderer->spriteName() != sample.sprite)
            renderer->sprite = loadSprite(sample.sprite);
        break;
    case AnimatedProperty::ImageColor:
    case AnimatedProperty::ImageAlpha:
        if (auto* image = target.getComponent<UiImage>())
            setColor(image->color, property, v);
        break;
    case AnimatedProperty::AnchoredPosition:
        if (auto* rect = target.getComponent<RectTransform>())
            rect->setAnchoredPosition({v[0], v[1]});
        break;
    case AnimatedProperty::Active:
        // Any number is accepted for this property, and values above 0.5 mean on. setActive is
        // called only on a real change, not once per frame.
        if (target.activeSelf() != (v[0] > 0.5f))
            target.setActive(v[0] > 0.5f);
        break;
    }
}

// Clips that failed get another attempt on next use. A playback state holds its own ClipRef, so a
// player that already has a clip keeps the old one.
void clearAnimationCache()
{
    clipCache().clear();
    clearControllerCache();
}

} // namespace engine
