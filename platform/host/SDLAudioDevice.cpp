#include "platform/host/SDLAudioDevice.h"

#include <SDL.h>

#include "platform/core/Log.h"

namespace ui {

SDLAudioDevice::SDLAudioDevice() = default;

SDLAudioDevice::~SDLAudioDevice() { stop(); }

bool SDLAudioDevice::start(Pull pull) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        core::log(std::string("[audio] no sound output: ") + SDL_GetError());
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
        core::log(std::string("[audio] no sound output: ") + SDL_GetError());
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
