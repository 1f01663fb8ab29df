// SDL is not linked into the program: it and the libraries it brings (sound servers, Wayland, the
// graphics drivers' helpers) would be mapped at every start-up, the headless ones included, which
// never open a window or play a sound. The functions of SDL that platform/host calls are defined
// here instead, under SDL's own names, so the window and sound sources call them as usual; each
// one opens SDL on its first call and passes the call on. Should SDL be missing, starting a
// subsystem fails (SDL_InitSubSystem answers -1) and SDL_GetError() says which library could not
// be opened, so the program runs headless and without sound, as it does when SDL finds no display.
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
        "the window and sound library cannot be opened: " + (opened ? std::string("it has no SDL_GetError") : opened.error());
    return unavailable.c_str();
}

ORV_SDL_ENTRY(-1, int, SDL_InitSubSystem, (Uint32 flags), (flags))
ORV_SDL_ENTRY(, void, SDL_QuitSubSystem, (Uint32 flags), (flags))
ORV_SDL_ENTRY(nullptr, const char*, SDL_GetCurrentVideoDriver, (), ())
ORV_SDL_ENTRY(-1, int, SDL_GetDisplayDPI, (int displayIndex, float* ddpi, float* hdpi, float* vdpi), (displayIndex, ddpi, hdpi, vdpi))
ORV_SDL_ENTRY(-1, int, SDL_GetDisplayUsableBounds, (int displayIndex, SDL_Rect* rect), (displayIndex, rect))

ORV_SDL_ENTRY(nullptr, SDL_Window*, SDL_CreateWindow, (const char* title, int x, int y, int w, int h, Uint32 flags), (title, x, y, w, h, flags))
ORV_SDL_ENTRY(, void, SDL_DestroyWindow, (SDL_Window* window), (window))
ORV_SDL_ENTRY(SDL_FALSE, SDL_bool, SDL_SetHint, (const char* name, const char* value), (name, value))
ORV_SDL_ENTRY(nullptr, SDL_Surface*, SDL_GetWindowSurface, (SDL_Window* window), (window))
ORV_SDL_ENTRY(-1, int, SDL_UpdateWindowSurfaceRects, (SDL_Window* window, const SDL_Rect* rects, int numrects), (window, rects, numrects))
ORV_SDL_ENTRY(-1, int, SDL_LockSurface, (SDL_Surface* surface), (surface))
ORV_SDL_ENTRY(, void, SDL_UnlockSurface, (SDL_Surface* surface), (surface))
ORV_SDL_ENTRY(-1, int, SDL_ConvertPixels,
              (int width, int height, Uint32 src_format, const void* src, int src_pitch, Uint32 dst_format, void* dst, int dst_pitch),
              (width, height, src_format, src, src_pitch, dst_format, dst, dst_pitch))

ORV_SDL_ENTRY(0, int, SDL_PollEvent, (SDL_Event* event), (event))
ORV_SDL_ENTRY(0, int, SDL_WaitEventTimeout, (SDL_Event* event, int timeout), (event, timeout))
ORV_SDL_ENTRY(, void, SDL_StartTextInput, (), ())
ORV_SDL_ENTRY(, void, SDL_StopTextInput, (), ())

ORV_SDL_ENTRY(SDL_FALSE, SDL_bool, SDL_HasClipboardText, (), ())
ORV_SDL_ENTRY(nullptr, char*, SDL_GetClipboardText, (), ())
ORV_SDL_ENTRY(-1, int, SDL_SetClipboardText, (const char* text), (text))
ORV_SDL_ENTRY(, void, SDL_free, (void* mem), (mem))

ORV_SDL_ENTRY(0, SDL_AudioDeviceID, SDL_OpenAudioDevice,
              (const char* device, int iscapture, const SDL_AudioSpec* desired, SDL_AudioSpec* obtained, int allowed_changes),
              (device, iscapture, desired, obtained, allowed_changes))
ORV_SDL_ENTRY(, void, SDL_PauseAudioDevice, (SDL_AudioDeviceID dev, int pause_on), (dev, pause_on))
ORV_SDL_ENTRY(, void, SDL_CloseAudioDevice, (SDL_AudioDeviceID dev), (dev))

#pragma GCC visibility pop

#undef ORV_SDL_ENTRY
