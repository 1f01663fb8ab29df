// alsa-lib is not linked into the program: the sound output only quiets its messages
// (SDLAudioDevice.cpp), and only when sound first plays, while a linked library is mapped at every
// start-up. The function is defined here instead, under its own name, and opens the library on its
// first call, which is the very library SDL plays through. Should it be missing, SDL cannot be
// opened either, and the sound output says so.
//
// The definition is hidden: a library loaded later must never bind to it instead of alsa-lib's own.

#include <alsa/asoundlib.h>

#include <cerrno>

#include "platform/core/OnDemandLibraries.h"

namespace ui {

namespace {

core::OnDemandLibraries& alsaLibrary() {
    // Never destroyed, like the library itself: SDL's sound thread may still use it while the
    // process exits.
    static auto* library = new core::OnDemandLibraries({"libasound.so.2"});
    return *library;
}

} // namespace

} // namespace ui

#pragma GCC visibility push(hidden)

ORV_ON_DEMAND_ENTRY(ui::alsaLibrary(), -ENOENT, int, snd_lib_error_set_handler, (snd_lib_error_handler_t handler), (handler))

#pragma GCC visibility pop
