// Each voice reads its samples at its own position and adds them, times its gain, to the output; a gain
// follows its target by at most 1/kRampFrames a frame, so a new volume, a stop or a pause is a short
// ramp instead of a step. A looping voice goes on from its first frame in the same frame it reached the
// end, so a piece cut to loop has no gap at the seam. A stopped voice keeps sounding until its ramp
// reaches silence and is then freed; a pause ramps the master gain down, moving the voices on only
// while it is not yet silent, and then writes silence.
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
    auto free = std::find_if(slots_.begin(), slots_.end(), [](const Slot& s) { return s.id == 0; });
    if (free == slots_.end() || pcm.frames() == 0)
        return 0;
    if (++lastId_ == 0)
        ++lastId_;
    const float level = std::clamp(volume, 0.0f, 1.0f);
    *free = {lastId_, pcm.samples.data(), pcm.frames(), 0, loop, false, level, level};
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
            add(slot, out, sounding);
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

void VoiceMixer::add(Slot& slot, float* out, size_t frames)
{
    assert(slot.at < slot.frames);
    for (size_t i = 0; i < frames; ++i)
    {
        slot.gain = follow(slot.gain, slot.target);
        const float gain = slot.gain * kSampleScale;
        out[2 * i] += static_cast<float>(slot.samples[2 * slot.at]) * gain;
        out[2 * i + 1] += static_cast<float>(slot.samples[2 * slot.at + 1]) * gain;
        const bool silent = slot.stopping && slot.gain == 0;
        if (++slot.at == slot.frames && slot.loop && !silent)
            slot.at = 0;
        if (slot.at == slot.frames || silent)
        {
            slot = {};
            return;
        }
    }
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
