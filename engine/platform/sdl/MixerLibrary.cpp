/*
 * Opens SDL_mixer by name at run time and gathers the addresses of its functions in one table.
 * mixerLibrary() runs open() a single time, and open() hands each pointer of the table to
 * resolve(). Callers get either the complete table or null, so one null test covers every
 * function.
 */
#include "engine/platform/sdl/MixerLibrary.h"

#include "engine/core/Log.h"

#include <mutex>
#include <string>

namespace engine::sdl
{

namespace
{

constexpr const char* kLibraryName = "libSDL2_mixer-2.0.so.0";

template <class Function>
void resolve(void* library, const char* name, Function& function, std::string& missing)
{
    // The cast takes its type from the table's member, so the compiler cannot notice a name paired
    // with the wrong member.
    function = reinterpret_cast<Function>(SDL_LoadFunction(library, name));
    if (!function)
        missing += std::string(missing.empty() ? "" : ", ") + name;
}

const MixerLibrary* open()
{
    void* library = SDL_LoadObject(kLibraryName);
    if (!library)
    {
        log::error(std::string("Audio: cannot open ") + kLibraryName + ": " + SDL_GetError());
        return nullptr;
    }
    // Static, since callers keep using the table after open() returns.
    static MixerLibrary mixer;
    std::string missing;
    resolve(library, "Mix_OpenAudio", mixer.OpenAudio, missing);
    resolve(library, "Mix_CloseAudio", mixer.CloseAudio, missing);
    resolve(library, "Mix_AllocateChannels", mixer.AllocateChannels, missing);
    resolve(library, "Mix_LoadWAV_RW", mixer.LoadWAV_RW, missing);
    resolve(library, "Mix_FreeChunk", mixer.FreeChunk, missing);
    resolve(library, "Mix_PlayChannelTimed", mixer.PlayChannelTimed, missing);
    resolve(library, "Mix_HaltChannel", mixer.HaltChannel, missing);
    resolve(library, "Mix_Pause", mixer.Pause, missing);
    resolve(library, "Mix_Resume", mixer.Resume, missing);
    resolve(library, "Mix_Playing", mixer.Playing, missing);
    resolve(library, "Mix_Volume", mixer.Volume, missing);
    resolve(library, "Mix_GroupAvailable", mixer.GroupAvailable, missing);
    if (!missing.empty())
    {
        log::error(std::string("Audio: ") + kLibraryName + " lacks " + missing);
        // Pointers already resolved would dangle after this, hence the null result even if a
        // single name is absent.
        SDL_UnloadObject(library);
        return nullptr;
    }
    return &mixer;
}

} // namespace

const MixerLibrary* mixerLibrary()
{
    static std::once_flag once;
    static const MixerLibrary* mixer = nullptr;
    // A failed open is remembered too: later calls return null without trying again.
    std::call_once(once, [] { mixer = open(); });
    return mixer;
}

} // namespace engine::sdl
