#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/media/audio/AudioRecorder.h"
#include "platform/ui/controllers/ViewController.h"

namespace media {
class AudioPlayer;
}

namespace ui {
class Button;
class Label;
class TextField;
class TextView;
} // namespace ui

// "声音克隆": the user records a voice sample, may listen to it, names the voice and types a text;
// the back end speaks the text in that voice and answers with an address, whose sound the screen
// downloads and plays. Samples are kept in the app's temporary folder as "voice_<seconds>.caf".
class AIVoiceCloneViewController : public ui::ViewController, public media::AudioRecorderDelegate {
public:
    AIVoiceCloneViewController();
    ~AIVoiceCloneViewController() override;

    void viewDidLoad() override;
    void audioRecorderDidFinishRecording(media::AudioRecorder& recorder, bool successfully) override;

    // The player heard last (the sample's or the speech's), for whoever checks what plays.
    const std::shared_ptr<media::AudioPlayer>& currentPlayer() const { return audioPlayer; }

private:
    void setupViews();
    void setupAudioSession();
    void recordTapped();
    void startRecording();
    void showRecordingLook(bool recording);
    void previewTapped();
    void generateTapped();
    void showGenerating(bool generating);
    void playDownloadedSpeech(const std::string& audioUrl);

    std::shared_ptr<ui::Button> recordButton;
    std::shared_ptr<ui::Button> previewButton;
    std::shared_ptr<ui::Button> generateButton;
    std::shared_ptr<ui::TextView> textView;
    std::shared_ptr<ui::TextField> voiceNameField;
    std::shared_ptr<ui::Label> durationLabel;
    std::shared_ptr<media::AudioRecorder> audioRecorder;
    std::shared_ptr<media::AudioPlayer> audioPlayer;
    // The last sample's whole file; empty while there is none.
    std::vector<std::uint8_t> recordedData;
    // When the last recording started, on the app's clock.
    std::optional<double> recordingStartTime;
};
