// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/SoundLibraries.h"

#include <dlfcn.h>

namespace platform_internal {

// Loads SDL2, SDL2_mixer and FluidSynth in that order, once, and fills the table of function
// pointers that callers go through. The first failure stops further loading and is kept in
// failure, so later calls repeat the same answer without trying again.
SoundFunctions sound;

namespace {

bool tried = false;
std::string failure;

void* Open(const char* file) {
    void* handle = ::dlopen(file, RTLD_LAZY | RTLD_LOCAL);
    if (!handle && failure.empty()) failure = std::string(file) + " does not load (" + ::dlerror() + ")";
    return handle;
}

}  // namespace

bool OpenSoundLibraries(std::string& problem) {
    if (!tried) {
        tried = true;
        void* Sdl = Open(KADOR_SDL2_LIBRARY);
        void* Mixer = Sdl ? Open(KADOR_SDL2_MIXER_LIBRARY) : nullptr;
        void* Fluid = Mixer ? Open(KADOR_FLUIDSYNTH_LIBRARY) : nullptr;
        if (Fluid) {
            // The lookups fill a local table, copied to sound only when none failed, so sound is
            // either all null or complete. The handles stay open to keep its pointers valid.
            SoundFunctions found;
#define KADOR_SOUND_FIND(library, name)                                                                  \
    found.name = reinterpret_cast<decltype(found.name)>(::dlsym(library, #name));                      \
    if (!found.name && failure.empty()) failure = std::string(#name) + " is missing from its library";
            KADOR_SOUND_FUNCTIONS(KADOR_SOUND_FIND)
#undef KADOR_SOUND_FIND
            if (failure.empty()) sound = found;
        }
    }
    problem = failure;
    return failure.empty();
}

}  // namespace platform_internal
