/*
 * Plays clips by index through two audio sources on one object, music on the first and sounds on
 * the second. The static helpers find the component by object name and do nothing without it.
 * start() must run before anything is heard, since it fetches the sources and loads both switches
 * from the preferences. Each play call then checks its switch and source before it looks up the
 * clip.
 */
#include "Scripts/AudioController.h"

#include "Scripts/GamePreferences.h"
#include "engine/core/Log.h"

void AudioController::describe(engine::TypeBuilder<AudioController>& type)
{
    type.field("isPersistant", &AudioController::isPersistant)
        .property("musicState", [](const AudioController& c) { return engine::Value(c.musicState_); })
        .property("soundState", [](const AudioController& c) { return engine::Value(c.soundState_); })
        .field("musicList", &AudioController::musicList)
        .field("soundList", &AudioController::soundList)
        .field("lastLevel", &AudioController::lastLevel)
        .operation("changeMusicState", &AudioController::changeMusicState)
        .operation("changeSoundState", &AudioController::changeSoundState)
        .operation("stopMusicClip", &AudioController::stopMusicClip)
        .operation("stopSoundClip", &AudioController::stopSoundClip);
}

AudioController* AudioController::find(engine::World& world)
{
    engine::GameObject* object = world.find("AudioController");
    return object ? object->getComponent<AudioController>() : nullptr;
}

std::vector<std::string> AudioController::soundNames(const engine::World& world)
{
    engine::GameObject* object = world.find("AudioController");
    // find() yields active objects only, so a second search lets the names be read while the
    // object is inactive.
    if (!object)
    {
        std::vector<engine::GameObject*> all = world.findAll("AudioController");
        object = all.empty() ? nullptr : all.front();
    }
    const AudioController* controller = object ? object->getComponent<AudioController>() : nullptr;
    std::vector<std::string> names;
    if (controller)
        for (const engine::AudioClip& clip : controller->soundList)
            names.push_back(clip ? clip->name : std::string());
    return names;
}

void AudioController::playSound(engine::World& world, Sound sound)
{
    if (AudioController* controller = find(world))
        controller->playSoundClip(static_cast<int>(sound), 1);
}

float AudioController::soundWait(Sound sound) const
{
    // A negative value becomes a huge size_t here, so the one range test below rejects it too.
    auto index = static_cast<size_t>(sound);
    return index < soundList.size() ? engine::clipWait(soundList[index]) : 0.0f;
}

void AudioController::start()
{
    // The order of the two sources on the object matters: swapping them would send music through
    // the sound source.
    musicSource_ = gameObject().getComponent<engine::AudioSource>(0);
    soundSource_ = gameObject().getComponent<engine::AudioSource>(1);
    if (!musicSource_ || !soundSource_)
        engine::log::error("AudioController: '" + gameObject().path() + "' needs two sound sources");
    // A missing preference reads as 1, so music and sounds are on until a player turns them off.
    musicState_ = prefs::get(world(), prefs::kMusicState, 1);
    soundState_ = prefs::get(world(), prefs::kSoundState, 1);
}

void AudioController::changeMusicState(int state)
{
    musicState_ = state;
    prefs::set(world(), prefs::kMusicState, state);
}

void AudioController::changeSoundState(int state)
{
    soundState_ = state;
    prefs::set(world(), prefs::kSoundState, state);
}

namespace
{
const engine::AudioClip* clipAt(const std::vector<engine::AudioClip>& list, int index, const char* listName)
{
    // The index is tested against both ends before the slot is read; a slot without a clip counts
    // as missing. For a list of 4, indices -1 and 4 are both logged and give null.
    if (index < 0 || index >= static_cast<int>(list.size()) || !list[static_cast<size_t>(index)])
    {
        engine::log::error(std::string("AudioController: no clip ") + std::to_string(index) + " in " +
                           listName);
        return nullptr;
    }
    return &list[static_cast<size_t>(index)];
}
} // namespace

void AudioController::playMusicClip(int clipId, float)
{
    // Stored before the switch is tested, so a request made with music off is not lost:
    // playMusicClip(3) with the state at 0 plays nothing, but after changeMusicState(1)
    // resumeMusic() starts clip 3.
    musicClip_ = clipId;
    if (musicState_ != 1 || !musicSource_)
        return;
    if (const engine::AudioClip* clip = clipAt(musicList, clipId, "musicList"))
    {
        musicSource_->clip = *clip;
        musicSource_->play();
    }
}

void AudioController::resumeMusic()
{
    // The initial -1 means no music has been asked for yet.
    if (musicClip_ >= 0)
        playMusicClip(musicClip_, 1);
}

void AudioController::stopMusicClip()
{
    if (musicSource_)
        musicSource_->stop();
}

void AudioController::playSoundClip(int clipId, float volume)
{
    if (soundState_ != 1 || !soundSource_)
        return;
    if (const engine::AudioClip* clip = clipAt(soundList, clipId, "soundList"))
        soundSource_->playOneShot(*clip, volume);
}

void AudioController::stopSoundClip()
{
    if (soundSource_)
        soundSource_->stop();
}
