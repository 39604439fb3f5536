/*
 * Fills the world's service slots with scripted devices, so code that asks the world for a service
 * gets one that a test can drive.
 */
#include "engine/headless/HeadlessDevices.h"

#include "engine/headless/HeadlessAudio.h"
#include "engine/headless/HeadlessCamera.h"
#include "engine/headless/HeadlessPermissions.h"
#include "engine/headless/HeadlessPush.h"
#include "engine/headless/ScriptedClock.h"

namespace engine
{

void installHeadlessDevices(World& world, std::shared_ptr<const ImageCodec> codec)
{
    world.setService<AudioDevice>(createHeadlessAudio());
    // The codec is moved, so the camera alone receives it and the parameter is empty afterwards.
    world.setService<CameraDevice>(std::make_unique<HeadlessCamera>(std::move(codec)));
    world.setService<Permissions>(std::make_unique<HeadlessPermissions>());
    world.setService<PushClient>(std::make_unique<HeadlessPush>());
    world.setService<Clock>(std::make_unique<ScriptedClock>(world.clock()));
}

} // namespace engine
