// Sound: clips loaded by resource name, and the device that plays them. The SDL audio device
// (platform/sdl) plays for real; the headless one (headless) records every play and stop with its clip,
// volume and game time, and still knows every clip's length. With no audio device the game runs
// silently and says so once in the log.
#pragma once

#include "engine/core/Service.h"

#include <deque>
#include <memory>
#include <optional>
#include <string>

namespace engine
{

/// A loaded sound clip; shared by every source that plays it.
struct AudioClipData
{
    std::string name;
    /// Length in seconds.
    float length = 0;
    /// Backend data (decoded samples); opaque outside the backend.
    std::shared_ptr<void> backend;
};
using AudioClip = std::shared_ptr<const AudioClipData>;

/// One recorded play or stop (headless runs, dumps, tests).
struct AudioEvent
{
    enum class Kind
    {
        PlayOneShot,
        Play,
        Stop
    };
    Kind kind = Kind::PlayOneShot;
    int source = 0;
    std::string clip;
    /// The volume it plays at: the one-shot's factor × the source's volume, or the source's volume.
    float volume = 1;
    double time = 0;
};

/// Plays and stops an audio device remembers (about an hour of play, some 200 KiB); older ones are
/// forgotten, so a long session's memory stays flat.
constexpr size_t kRecordedEvents = 2000;

/// The sound output. Sources are small integers handed out by newSource(); the frame start (beginFrame)
/// gives the game time that plays and stops are recorded at.
class AudioDevice : public Service
{
  public:
    virtual ~AudioDevice() = default;
    /// Loads (or returns the cached) clip; null with an error line when the resource is missing.
    virtual AudioClip load(const std::string& name) = 0;
    /// A new source id.
    virtual int newSource() = 0;
    /// Plays a clip once on top of whatever the source plays, at volume × the source's volume.
    virtual void playOneShot(int source, const AudioClip& clip, float volume) = 0;
    /// Makes the clip the source's current clip and starts it from the beginning.
    virtual void play(int source, const AudioClip& clip, bool loop) = 0;
    /// Stops everything the source plays (its current clip and its one-shots).
    virtual void stop(int source) = 0;
    virtual bool isPlaying(int source) const = 0;
    /// The source's own volume (0..1), applied to all it plays.
    virtual void setVolume(int source, float volume) = 0;
    virtual void releaseSource(int source) = 0;
    /// Holds everything playing where it is (the window is hidden) or lets it go on from there.
    virtual void setPaused(bool paused) = 0;
    virtual bool paused() const = 0;
    /// The last kRecordedEvents plays and stops, oldest first (kept by both backends).
    virtual const std::deque<AudioEvent>& events() const = 0;
    /// The latest play() on any source, unless that source was stopped since; kept apart from the
    /// record, which forgets (the music started an hour ago is still the music).
    virtual const std::optional<AudioEvent>& latestPlay() const = 0;
};

/// Longest wait on a clip's end, in seconds. Voices and sounds last a second or two; one that claims more
/// than this is cut to it, so no damaged file holds a screen up. Music is played, never waited on.
constexpr float kLongestClipWait = 5;

/// Seconds to wait for a clip to end: its length, at most kLongestClipWait (a clip cut to it is named in
/// an error line); 0 for no clip.
float clipWait(const AudioClip& clip);

} // namespace engine
