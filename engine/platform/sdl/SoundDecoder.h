// Internal to the SDL audio device: whole sound files decoded to the samples the voice mixer plays.
#pragma once

#include "engine/platform/sdl/VoiceMixer.h"

#include <optional>
#include <string>

namespace engine
{

/// Longest sound decoded, in seconds: the longest music is about a minute; a file that decodes to more
/// (a damaged or made-up one) is refused rather than filling the memory.
constexpr int kLongestDecodedSeconds = 300;

/// Decodes a WAV or Ogg Vorbis file's bytes to kMixRate stereo (other rates and channel counts are
/// converted). Nothing when the bytes are of another kind, damaged or decode to more than
/// kLongestDecodedSeconds; `problem` then says why.
std::optional<Pcm> decodeSound(const std::string& bytes, std::string& problem);

} // namespace engine
