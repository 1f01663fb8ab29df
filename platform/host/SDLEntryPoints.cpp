// SDL plays the program's sound, and only that (the window is drawn on X directly). It is not
// linked into the program: it and the libraries it brings (sound servers, Wayland, the graphics
// drivers' helpers) would be mapped at every start-up, though most runs never play a sound before
// their first frame, and headless ones never do. The functions of SDL that platform/host calls are
// defined here instead, under SDL's own names, so the sound source calls them as usual; each one
// opens SDL on its first call and passes the call on. Should SDL be missing, starting the audio
// subsystem fails (SDL_InitSubSystem answers -1) and SDL_GetError() says which library could not
// be opened, so the program plays on without sound.
//
// The definitions are hidden: a library that SDL loads must never bind to these instead of SDL's
// own. A function the host sources start calling is added to the list below (the link fails
// until it is); the compiler checks each one against SDL's own declaration.

#include <SDL.h>

#include <string>

#include "platform/core/OnDemandLibraries.h"

namespace ui {

namespace {

core::OnDemandLibraries& sdlLibrary() {
    // Never destroyed, like the library itself: a thread may still call in while the process exits.
    static auto* library = new core::OnDemandLibraries({"libSDL2-2.0.so.0"});
    return *library;
}

} // namespace

} // namespace ui

// `failed` is what the function answers when SDL could not be opened: what SDL itself answers
// when the call fails, or for the event functions "no event".
#define ORV_SDL_ENTRY(failed, Result, name, parameters, arguments) \
    ORV_ON_DEMAND_ENTRY(ui::sdlLibrary(), failed, Result, name, parameters, arguments)

#pragma GCC visibility push(hidden)

extern "C" const char* SDL_GetError(void) {
    static const auto entry = reinterpret_cast<decltype(&::SDL_GetError)>(ui::sdlLibrary().symbol("SDL_GetError"));
    if (entry) return entry();
    const auto& opened = ui::sdlLibrary().open();
    static const std::string unavailable =
        "the sound library cannot be opened: " + (opened ? std::string("it has no SDL_GetError") : opened.error());
    return unavailable.c_str();
}

ORV_SDL_ENTRY(-1, int, SDL_InitSubSystem, (Uint32 flags), (flags))
ORV_SDL_ENTRY(, void, SDL_QuitSubSystem, (Uint32 flags), (flags))
ORV_SDL_ENTRY(0, SDL_AudioDeviceID, SDL_OpenAudioDevice,
              (const char* device, int iscapture, const SDL_AudioSpec* desired, SDL_AudioSpec* obtained, int allowed_changes),
              (device, iscapture, desired, obtained, allowed_changes))
ORV_SDL_ENTRY(, void, SDL_PauseAudioDevice, (SDL_AudioDeviceID dev, int pause_on), (dev, pause_on))
ORV_SDL_ENTRY(, void, SDL_CloseAudioDevice, (SDL_AudioDeviceID dev), (dev))

#pragma GCC visibility pop

#undef ORV_SDL_ENTRY
