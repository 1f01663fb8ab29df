#pragma once

#include <memory>

#include "platform/media/audio/AudioOutput.h"

namespace ui {

// The window program's sound: the desktop's default audio output through SDL, pulling the media
// layer's mix. start() fails (and the layer stays silent) when no output can be opened.
class SDLAudioDevice final : public media::AudioOutput::Device {
public:
    SDLAudioDevice();
    ~SDLAudioDevice() override;
    bool start(Pull pull) override;
    void stop() override;

private:
    static void fill(void* self, unsigned char* stream, int length);

    Pull pull_;
    unsigned device_ = 0;
};

} // namespace ui
