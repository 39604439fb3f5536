// Each voice reads its samples at its own position and adds them, times its gain, to the output; a gain
// follows its target by at most 1/kRampFrames a frame, so a new volume, a stop or a pause is a short
// ramp instead of a step. A looping voice goes on from its first frame in the same frame it reached the
// end, so a piece cut to loop has no gap at the seam. A stopped voice keeps sounding until its ramp
// reaches silence and is then freed; a voice on a ring (streamed music) reads what the ring holds and is
// silent, its ramps going on, while the ring runs dry; a pause ramps the master gain down, moving the voices
// on only while it is not yet silent, and then writes silence.
#include "engine/platform/sdl/VoiceMixer.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <utility>

namespace engine
{

namespace
{

constexpr float kRampStep = 1.0f / kRampFrames;
constexpr float kSampleScale = 1.0f / 32768.0f;

float follow(float gain, float target)
{
    return gain + std::clamp(target - gain, -kRampStep, kRampStep);
}

/// Frames a ramp from `gain` to silence takes.
size_t rampFrames(float gain)
{
    return static_cast<size_t>(std::ceil(gain / kRampStep));
}

} // namespace

VoiceMixer::Voice VoiceMixer::start(const Pcm& pcm, float volume, bool loop)
{
    if (pcm.frames() == 0)
        return 0;
    const float level = std::clamp(volume, 0.0f, 1.0f);
    return claim({0, pcm.samples.data(), nullptr, pcm.frames(), 0, loop, false, level, level});
}

VoiceMixer::Voice VoiceMixer::start(SampleRing& ring, float volume)
{
    const float level = std::clamp(volume, 0.0f, 1.0f);
    return claim({0, nullptr, &ring, 0, 0, false, false, level, level});
}

VoiceMixer::Voice VoiceMixer::claim(const Slot& voice)
{
    auto free = std::find_if(slots_.begin(), slots_.end(), [](const Slot& s) { return s.id == 0; });
    if (free == slots_.end())
        return 0;
    if (++lastId_ == 0)
        ++lastId_;
    *free = voice;
    free->id = lastId_;
    return lastId_;
}

void VoiceMixer::stop(Voice voice)
{
    if (Slot* slot = find(voice))
    {
        slot->stopping = true;
        slot->target = 0;
    }
}

void VoiceMixer::setVolume(Voice voice, float volume)
{
    if (Slot* slot = find(voice); slot && !slot->stopping)
        slot->target = std::clamp(volume, 0.0f, 1.0f);
}

bool VoiceMixer::playing(Voice voice) const
{
    const Slot* slot = find(voice);
    return slot && !slot->stopping;
}

void VoiceMixer::setPaused(bool paused)
{
    masterTarget_ = paused ? 0.0f : 1.0f;
}

void VoiceMixer::mix(float* out, size_t frames)
{
    std::fill(out, out + 2 * frames, 0.0f);
    const size_t sounding = masterTarget_ > 0 ? frames : std::min(frames, rampFrames(master_));
    for (Slot& slot : slots_)
        if (slot.id != 0 && sounding > 0)
            slot.ring ? addRing(slot, out, sounding) : add(slot, out, sounding);
    finish(out, sounding);
}

VoiceMixer::Slot* VoiceMixer::find(Voice voice)
{
    return const_cast<Slot*>(std::as_const(*this).find(voice));
}

const VoiceMixer::Slot* VoiceMixer::find(Voice voice) const
{
    if (voice == 0)
        return nullptr;
    auto found = std::find_if(slots_.begin(), slots_.end(), [&](const Slot& s) { return s.id == voice; });
    return found == slots_.end() ? nullptr : &*found;
}

size_t VoiceMixer::ramp(Slot& slot, float* out, const std::int16_t* samples, size_t frames)
{
    for (size_t i = 0; i < frames; ++i)
    {
        slot.gain = follow(slot.gain, slot.target);
        const float gain = slot.gain * kSampleScale;
        if (samples)
        {
            out[2 * i] += static_cast<float>(samples[2 * i]) * gain;
            out[2 * i + 1] += static_cast<float>(samples[2 * i + 1]) * gain;
        }
        if (slot.stopping && slot.gain == 0)
            return i + 1;
    }
    return frames;
}

void VoiceMixer::add(Slot& slot, float* out, size_t frames)
{
    assert(slot.at < slot.frames);
    for (size_t done = 0; done < frames;)
    {
        const size_t taken = ramp(slot, out + 2 * done, slot.samples + 2 * slot.at,
                                  std::min(frames - done, slot.frames - slot.at));
        done += taken;
        slot.at += taken;
        const bool silent = slot.stopping && slot.gain == 0;
        if (slot.at == slot.frames && slot.loop && !silent)
            slot.at = 0;
        if (slot.at == slot.frames || silent)
        {
            slot = {};
            return;
        }
    }
}

void VoiceMixer::addRing(Slot& slot, float* out, size_t frames)
{
    const bool closed = slot.ring->closed();
    size_t done = 0;
    for (auto ready = slot.ring->readable(); done < frames && ready.frames > 0; ready = slot.ring->readable())
    {
        const size_t taken = ramp(slot, out + 2 * done, ready.samples, std::min(frames - done, ready.frames));
        slot.ring->consume(taken);
        done += taken;
        if (slot.stopping && slot.gain == 0)
        {
            slot = {};
            return;
        }
    }
    if (done == frames)
        return;
    if (!closed)
        ramp(slot, out, nullptr, frames - done);
    if (closed || (slot.stopping && slot.gain == 0))
        slot = {};
}

void VoiceMixer::finish(float* out, size_t frames)
{
    for (size_t i = 0; i < frames; ++i)
    {
        master_ = follow(master_, masterTarget_);
        out[2 * i] = std::clamp(out[2 * i] * master_, -1.0f, 1.0f);
        out[2 * i + 1] = std::clamp(out[2 * i + 1] * master_, -1.0f, 1.0f);
    }
}

} // namespace engine
