#pragma once

#include <string>

namespace media {

// How video is encoded. The defaults are what a phone sends when it goes live: 1280 × 720 at
// 30 frames a second, H.264 at 2 Mbit/s with a key frame every 2 seconds.
struct VideoSettings {
    int width = 1280;
    int height = 720;
    double frameRate = 30;
    int bitRate = 2'000'000;
    double keyFrameInterval = 2;
};

enum class AudioFormat {
    AAC,
    AppleIMA4, // IMA 4:1 ADPCM, the format code 'ima4'
    LinearPCM,
};

// How audio is encoded; AAC at 44.1 kHz, stereo, 128 kbit/s by default.
struct AudioSettings {
    AudioFormat format = AudioFormat::AAC;
    int sampleRate = 44100;
    int channels = 2;
    int bitRate = 128'000; // AAC only
    int bitDepthHint = 16; // linear PCM only: 16, 24 or 32
};

// A settings problem in the user's words, or empty when the settings can be used.
std::string validate(const VideoSettings& settings);
std::string validate(const AudioSettings& settings);

} // namespace media
