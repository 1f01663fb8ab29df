#pragma once

#include <memory>
#include <optional>

#include "platform/core/URL.h"
#include "platform/media/audio/AudioPlayer.h"
#include "platform/ui/controllers/ViewController.h"
#include "Views/Common/FormAnswer.h"

namespace core {
class Timer;
}

namespace ui {
class Button;
class Label;
class ScrollView;
class SegmentedControl;
class Slider;
class TextField;
class View;
} // namespace ui

// "AI 音乐创作": a theme, a style and a mood go to the back end, which answers with the address of
// a track; the small player below plays it. Play reads the whole track anew (off the main thread;
// taps wait for the read) and starts it from the beginning; a tap while it plays pauses it. The
// slider spans the track and moves its time; slider and time follow the playback; at the end the
// play symbol comes back. A new track that arrives while nothing plays takes the player's place
// (its length unknown until it plays); one that arrives while a track plays waits for the next
// start. A track that cannot be read or played shows "播放失败".
class AIMusicGenerateViewController : public ui::ViewController, public media::AudioPlayerDelegate {
public:
    AIMusicGenerateViewController();
    ~AIMusicGenerateViewController() override;

    void viewDidLoad() override;

    void audioPlayerDidFinishPlaying(media::AudioPlayer& player, bool successfully) override;

private:
    void setupViews();
    void setupPlayerView();
    void generate();
    void playTapped();
    void startPlayback(std::optional<std::string> track);
    void progressChanged();
    // The time played and the length, on the label and the slider.
    void showProgress();
    void stopFollowingPlayback();
    void showPlaySymbol(bool playing);

    std::shared_ptr<ui::ScrollView> scrollView;
    std::shared_ptr<ui::TextField> themeField;
    std::shared_ptr<ui::SegmentedControl> styleSegmented;
    std::shared_ptr<ui::SegmentedControl> moodSegmented;
    std::shared_ptr<ui::Button> generateButton;
    std::shared_ptr<ui::View> playerView;
    std::shared_ptr<ui::Button> playButton;
    std::shared_ptr<ui::Slider> progressSlider;
    std::shared_ptr<ui::Label> durationLabel;
    std::optional<core::URL> generatedUrl;
    std::shared_ptr<media::AudioPlayer> audioPlayer;
    // Moves the label and the slider on while a track plays.
    std::shared_ptr<core::Timer> progressTimer;
    // A read of the track is on its way: play taps wait for it.
    bool isLoadingTrack = false;
    // The answer to the ask on its way, dropped when an option it was asked with changes.
    FormAnswer answer;
};
