// The scripted devices of a headless run: what a scenario or a test drives instead of a sound card, a
// camera, the user's answers, a cloud client and the wall clock.
#pragma once

#include "engine/core/World.h"
#include "engine/services/ImageCodec.h"

#include <memory>

namespace engine
{

/// Installs the headless audio, camera (reading its pictures through codec, not null), permissions,
/// push client and scripted clock into the world, in that order.
void installHeadlessDevices(World& world, std::shared_ptr<const ImageCodec> codec);

} // namespace engine
