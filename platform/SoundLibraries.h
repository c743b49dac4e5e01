// SPDX-License-Identifier: GPL-3.0-or-later
// The sound libraries (SDL2, SDL2_mixer, FluidSynth), opened when the first
// sound needs them: a game that has played nothing yet keeps none of them,
// nor what they bring with them, in memory.
#pragma once

#include <SDL.h>
#include <SDL_mixer.h>
#include <fluidsynth.h>

#include <string>

// Lists the library functions the program calls, one row each, and builds from that list a table
// of pointers to them. The list is a macro that takes another macro, X, and applies it to every
// row: here X declares a field, and in OpenSoundLibraries it looks the function up with dlsym, so
// the fields and the lookups cannot drift apart. That call fills the table named sound, and
// callers then go through its fields. A row's first word must be the name of a handle variable in
// OpenSoundLibraries: Sdl, Mixer or Fluid.
#define KADOR_SOUND_FUNCTIONS(X)                                                                                    \
    X(Sdl, SDL_GetError)                                                                                            \
    X(Sdl, SDL_InitSubSystem)                                                                                       \
    X(Sdl, SDL_QuitSubSystem)                                                                                       \
    X(Sdl, SDL_RWFromConstMem)                                                                                      \
    X(Sdl, SDL_RWclose)                                                                                             \
    X(Sdl, SDL_SetHint)                                                                                             \
    X(Mixer, Mix_AllocateChannels)                                                                                  \
    X(Mixer, Mix_ChannelFinished)                                                                                   \
    X(Mixer, Mix_CloseAudio)                                                                                        \
    X(Mixer, Mix_FreeChunk)                                                                                         \
    X(Mixer, Mix_FreeMusic)                                                                                         \
    X(Mixer, Mix_HaltChannel)                                                                                       \
    X(Mixer, Mix_HaltMusic)                                                                                         \
    X(Mixer, Mix_HookMusic)                                                                                         \
    X(Mixer, Mix_HookMusicFinished)                                                                                 \
    X(Mixer, Mix_Init)                                                                                              \
    X(Mixer, Mix_LoadMUSType_RW)                                                                                    \
    X(Mixer, Mix_LoadWAV_RW)                                                                                        \
    X(Mixer, Mix_OpenAudioDevice)                                                                                   \
    X(Mixer, Mix_Pause)                                                                                             \
    X(Mixer, Mix_PauseMusic)                                                                                        \
    X(Mixer, Mix_PlayChannel)                                                                                       \
    X(Mixer, Mix_PlayMusic)                                                                                         \
    X(Mixer, Mix_Playing)                                                                                           \
    X(Mixer, Mix_QuerySpec)                                                                                         \
    X(Mixer, Mix_Quit)                                                                                              \
    X(Mixer, Mix_Resume)                                                                                            \
    X(Mixer, Mix_ResumeMusic)                                                                                       \
    X(Mixer, Mix_SetPostMix)                                                                                        \
    X(Mixer, Mix_Volume)                                                                                            \
    X(Mixer, Mix_VolumeMusic)                                                                                       \
    X(Fluid, delete_fluid_settings)                                                                                 \
    X(Fluid, delete_fluid_synth)                                                                                    \
    X(Fluid, fluid_set_log_function)                                                                                \
    X(Fluid, fluid_sfont_get_preset)                                                                                \
    X(Fluid, fluid_settings_setint)                                                                                 \
    X(Fluid, fluid_settings_setnum)                                                                                 \
    X(Fluid, fluid_settings_setstr)                                                                                 \
    X(Fluid, fluid_synth_all_notes_off)                                                                             \
    X(Fluid, fluid_synth_all_sounds_off)                                                                            \
    X(Fluid, fluid_synth_cc)                                                                                        \
    X(Fluid, fluid_synth_channel_pressure)                                                                          \
    X(Fluid, fluid_synth_get_sfont_by_id)                                                                           \
    X(Fluid, fluid_synth_key_pressure)                                                                              \
    X(Fluid, fluid_synth_noteoff)                                                                                   \
    X(Fluid, fluid_synth_noteon)                                                                                    \
    X(Fluid, fluid_synth_pin_preset)                                                                                \
    X(Fluid, fluid_synth_pitch_bend)                                                                                \
    X(Fluid, fluid_synth_program_change)                                                                            \
    X(Fluid, fluid_synth_sfload)                                                                                    \
    X(Fluid, fluid_synth_system_reset)                                                                              \
    X(Fluid, fluid_synth_unpin_preset)                                                                              \
    X(Fluid, fluid_synth_write_s16)                                                                                 \
    X(Fluid, new_fluid_settings)                                                                                    \
    X(Fluid, new_fluid_synth)

namespace platform_internal {

// The functions the media players call, found in the libraries once they
// are open; set once on the GUI thread before any thread of sound starts.
struct SoundFunctions {
// Makes one field from a row: X(Sdl, SDL_GetError) becomes decltype(&::SDL_GetError) SDL_GetError
// = nullptr. The type is taken from the library's own header, so a call through the field is
// checked like a direct one. The leading :: is needed because the field has the same name as the
// function, and the global one is meant. decltype does not evaluate its operand, so this makes no
// reference to the function that the linker would have to resolve. The library word is not used
// here, only in the lookup.
#define KADOR_SOUND_MEMBER(library, name) decltype(&::name) name = nullptr;
    // A new function needs just a new row in the list, which gives it both its field here and its
    // lookup. Each row also makes its function required: if the installed library lacks it,
    // OpenSoundLibraries returns false and no field is set, even for the functions that were
    // found. A row must therefore name a real exported function, not a macro of the header, since
    // its address type is taken here and its name is given to dlsym as text. The order of the rows
    // within one library decides only which missing name is reported first.
    KADOR_SOUND_FUNCTIONS(KADOR_SOUND_MEMBER)
#undef KADOR_SOUND_MEMBER
};

// The one table shared by the whole program, defined in SoundLibraries.cpp. Its fields are null
// until OpenSoundLibraries has returned true, and calling through one before that, or after a
// false return, is a call through a null pointer. After success a call reads like the library's
// own, as in sound.Mix_HaltMusic(). The fields are plain pointers with no lock or atomic around
// them, so a sound thread may read them only because they were written before it started and do
// not change afterwards.
extern SoundFunctions sound;

// Opens the libraries at the first call (GUI thread). False when one of them
// or one of its functions is missing; problem then says which, the same at
// every call.
bool OpenSoundLibraries(std::string& problem);

}  // namespace platform_internal
