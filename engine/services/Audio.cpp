/*
 * Bounds how long the game waits on a clip: a 3 s clip gives 3, while a 9 s one is logged and
 * gives 5.
 */
#include "engine/services/Audio.h"

#include "engine/core/Log.h"

namespace engine
{

float clipWait(const AudioClip& clip)
{
    if (!clip)
        return 0;
    if (clip->length <= kLongestClipWait)
        return clip->length;
    log::error("Audio: the clip \"" + clip->name + "\" claims " +
               std::to_string(static_cast<long long>(clip->length)) + " s; waiting " +
               std::to_string(static_cast<int>(kLongestClipWait)) + " s at most");
    return kLongestClipWait;
}

} // namespace engine
