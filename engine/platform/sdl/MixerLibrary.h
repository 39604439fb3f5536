// Internal to the SDL_mixer device (never included by public headers): the mixer library is opened at
// run time, the first time a real audio device is wanted, rather than linked. Linking it maps its codec
// libraries (a synthesiser with its own tree of libraries among them) before the game's first line
// runs, which made up a large part of the start-up; headless runs never need it at all.
#pragma once

#include <SDL.h>
#include <SDL_mixer.h>

namespace engine::sdl
{

/// The SDL_mixer functions the audio device calls, resolved from the library.
struct MixerLibrary
{
    int (*OpenAudio)(int frequency, Uint16 format, int channels, int chunkSize);
    void (*CloseAudio)();
    int (*AllocateChannels)(int channels);
    Mix_Chunk* (*LoadWAV_RW)(SDL_RWops* source, int freeSource);
    void (*FreeChunk)(Mix_Chunk* chunk);
    int (*PlayChannelTimed)(int channel, Mix_Chunk* chunk, int loops, int ticks);
    int (*HaltChannel)(int channel);
    void (*Pause)(int channel);
    void (*Resume)(int channel);
    int (*Playing)(int channel);
    int (*Volume)(int channel, int volume);
    int (*GroupAvailable)(int tag);
};

/// The mixer library, opened on the first call (from any thread; later calls wait for the first);
/// null when it or one of its functions cannot be found, with an error line the first time. It stays
/// loaded until the process ends.
const MixerLibrary* mixerLibrary();

} // namespace engine::sdl
