// Fuzzes the animation data readers: the same text is read as a clip and as a controller; each ends in
// data or in an error naming the file, never a crash. An accepted clip is sampled across its length.
#include "Scripts/GameTypes.h"
#include "engine/EngineTypes.h"
#include "engine/animation/AnimationClip.h"
#include "engine/animation/Animator.h"
#include "engine/core/Log.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    engine::registerEngineTypes();
    registerGameTypes();
    engine::log::setEcho(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    engine::ClipRef clip = engine::parseAnimationClip(text, "fuzz", "fuzz.json", error);
    if (!clip && error.empty())
        std::abort();
    if (clip)
    {
        for (std::size_t track = 0; track < clip->tracks.size(); ++track)
            for (float t : {-1.0f, 0.0f, clip->length * 0.5f, clip->length, clip->length * 3 + 1})
                clip->sample(track, clip->localTime(t));
    }
    error.clear();
    engine::ControllerRef controller = engine::parseAnimatorController(text, "fuzz", "fuzz.json", error);
    if (!controller && error.empty())
        std::abort();
    engine::log::clearHistory();
    return 0;
}
