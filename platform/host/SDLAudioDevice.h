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

// With ORV_HOME keeping the program's files in one folder, the sound library keeps its own there
// too: where the session names no runtime folder (XDG_RUNTIME_DIR), PulseAudio's client would make
// ~/.config/pulse/<machine id>-runtime, a link to a new folder in /tmp, at the first sound; it
// makes its folder in $ORV_HOME/tmp instead. A session's runtime folder is the sound server's own
// and is left to it, as is a PULSE_RUNTIME_PATH already set. It sets the environment, so the
// program calls it first, before any other thread starts.
void keepSoundClientFilesInAppHome();

} // namespace ui
