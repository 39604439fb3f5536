// Fuzzes the preference file reader: whatever bytes the file holds, the store opens (empty, with one
// error line, when they are not a JSON object of integers) and answers lookups.
#include "Scripts/GameTypes.h"
#include "engine/EngineTypes.h"
#include "engine/core/Log.h"
#include "engine/platform/linux/FilePreferenceStore.h"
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

fs::path preferenceFile;

void removeFolder()
{
    std::error_code ec;
    fs::remove_all(preferenceFile.parent_path(), ec);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    engine::registerEngineTypes();
    registerGameTypes();
    engine::log::setEcho(false);
    std::error_code ec;
    fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
    fs::path folder = base / ("ravlo-fuzz-prefs-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    preferenceFile = folder / "preferences.json";
    std::atexit(removeFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    {
        std::ofstream out(preferenceFile, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    engine::FilePreferenceStore store(preferenceFile);
    for (const char* key : {"Player", "musicState", "soundState", ""})
        if (!store.hasKey(key) && store.getInt(key, 7) != 7)
            std::abort();
    engine::log::clearHistory();
    return 0;
}
