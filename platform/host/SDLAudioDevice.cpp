#include "platform/host/SDLAudioDevice.h"

#include <SDL.h>
#include <alsa/asoundlib.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>

#include "platform/core/FileLocations.h"
#include "platform/core/Log.h"

namespace ui {

namespace {

// alsa-lib writes each failure of its own to standard error: on a machine without a sound card,
// a page of them every time SDL looks for an output there. SDL reports the failure itself, so
// these go unsaid. (SDL loads the same library, so the handler is the one it meets.)
void dropAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

// Without sound the program plays on silently: said once a run, in one line, however many
// players ask for the output.
void sayNoSound(const char* why) {
    static std::once_flag said;
    std::call_once(said, [why] { core::log(std::string("[audio] no sound output, playing without sound: ") + why); });
}

} // namespace

void keepSoundClientFilesInAppHome() {
    const char* home = std::getenv("ORV_HOME");
    if (!home || home[0] != '/' || std::getenv("PULSE_RUNTIME_PATH")) return;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) return;
    const std::filesystem::path folder = core::FileLocations::temporaryDirectory() / "pulse";
    ::setenv("PULSE_RUNTIME_PATH", folder.c_str(), 0);
}

SDLAudioDevice::SDLAudioDevice() = default;

SDLAudioDevice::~SDLAudioDevice() { stop(); }

bool SDLAudioDevice::start(Pull pull) {
    static std::once_flag quietAlsa;
    std::call_once(quietAlsa, [] { snd_lib_error_set_handler(dropAlsaMessage); });
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        sayNoSound(SDL_GetError());
        return false;
    }
    pull_ = std::move(pull);
    SDL_AudioSpec wanted{};
    wanted.freq = media::AudioOutput::sampleRate;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = media::AudioOutput::channelCount;
    wanted.samples = 1024;
    wanted.callback = fill;
    wanted.userdata = this;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (device_ == 0) {
        sayNoSound(SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void SDLAudioDevice::stop() {
    if (device_ == 0) return;
    SDL_CloseAudioDevice(device_);
    device_ = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SDLAudioDevice::fill(void* self, unsigned char* stream, int length) {
    auto& device = *static_cast<SDLAudioDevice*>(self);
    const auto frames = static_cast<std::size_t>(length) / (sizeof(float) * media::AudioOutput::channelCount);
    device.pull_(reinterpret_cast<float*>(stream), frames);
}

} // namespace ui
