// Fuzzes the scene file loader: the input is a scene file in a scenes folder that also holds the shipped
// parts (so includes of real parts resolve). Loading builds the scene into a fresh world with headless
// services, or refuses it with an error line and leaves no object of it behind.
#include "Scripts/GameTypes.h"
#include "engine/EngineTypes.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/headless/HeadlessDevices.h"
#include "engine/headless/MemoryPreferenceStore.h"
#include "engine/platform/sdl/SdlImageCodec.h"
#include "engine/reflect/SceneLoader.h"
#include "engine/services/Preferences.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

fs::path scenesFolder;

void removeScenesFolder()
{
    std::error_code ec;
    fs::remove_all(scenesFolder.parent_path(), ec);
}

void fillHeadlessServices(engine::World& world)
{
    world.setService<engine::PreferenceStore>(std::make_unique<engine::MemoryPreferenceStore>());
    engine::installHeadlessDevices(world, engine::createSdlImageCodec());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    engine::registerEngineTypes();
    registerGameTypes();
    engine::log::setEcho(false);
    engine::setContentRoot(RAVLO_SOURCE_DIR);
    std::error_code ec;
    fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
    scenesFolder = base / ("ravlo-fuzz-scene-" + std::to_string(::getpid())) / "scenes";
    fs::create_directories(scenesFolder);
    fs::copy(fs::path(RAVLO_SOURCE_DIR) / "scenes" / "parts", scenesFolder / "parts",
             fs::copy_options::recursive, ec);
    std::atexit(removeScenesFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    {
        std::ofstream out(scenesFolder / "Fuzz.json", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    engine::World world;
    fillHeadlessServices(world);
    engine::GameObject* keeper = world.createObject("keeper");
    if (!engine::loadSceneFile(world, scenesFolder, "Fuzz"))
    {
        if (world.roots().size() != 1 || world.roots().front() != keeper)
            std::abort();
    }
    engine::log::clearHistory();
    return 0;
}
