/*
 * Asks the back end for a track and plays it, with three pieces of state that move separately:
 * generatedUrl is the track the next start will read, audioPlayer the one loaded now, and
 * progressTimer runs only during playback. The reply to generate sets the address, playTapped
 * fetches the bytes away from the main queue, and startPlayback builds the player from them back
 * on it. Whatever pauses, ends or replaces playback must also call stopFollowingPlayback, so that
 * the timer does not outlast it.
 */
#include "Views/AI/AIMusicGenerateViewController.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "Models/Coding/Coding.h"
#include "Services/NetworkService.h"
#include "Utils/WebURL.h"
#include "Views/AI/AssistantForm.h"
#include "Views/Common/KeyboardAvoidance.h"
#include "Views/Common/Toast.h"
#include "Views/Common/WhileAlive.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Timer.h"
#include "platform/core/URLRequest.h"
#include "platform/core/URLSession.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/controls/Slider.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/StackView.h"
#include "platform/ui/lists/ScrollView.h"

namespace {

constexpr const char* musicPath = "/ai/music/generate";
constexpr const char* playSymbol = "play.circle.fill";
constexpr const char* pauseSymbol = "pause.circle.fill";
constexpr const char* playbackFailed = "播放失败";
// How often the time played moves on while a track plays.
constexpr double progressInterval = 0.5;
// Each title list is matched by position with the value list below it: 电子 at index 2 is sent as
// electronic. Change both lists of a pair together.
const std::vector<std::string> musicStyleTitles = {"流行", "摇滚", "电子", "古典", "民谣"};
const std::vector<std::string> musicStyleValues = {"pop", "rock", "electronic", "classical", "folk"};
const std::vector<std::string> moodTitles = {"欢快", "悲伤", "激昂", "平静", "神秘"};
const std::vector<std::string> moodValues = {"happy", "sad", "energetic", "calm", "mysterious"};

struct MusicResponse {
    std::string audioUrl;
};

// A reply without audioUrl becomes an error result and ends in the toast; one whose audioUrl is no
// web address decodes well and is turned away later, in generate.
Decoded<MusicResponse> readMusicResponse(JsonObjectReader& r) {
    MusicResponse response;
    r.required("audioUrl", response.audioUrl);
    return r.finish(std::move(response));
}

// Whole minutes, a colon and the whole seconds left as two digits ("3:05" for 185.6 s).
std::string minutesAndSeconds(double seconds) {
    // A length that is negative, infinite or not a number counts as 0 and reads "0:00".
    const double whole = std::isfinite(seconds) && seconds > 0 ? std::floor(seconds) : 0;
    // The cap keeps the cast within range and the text well inside its buffer: 359999 s gives 5999
    // minutes and 59 seconds, "5999:59". There is no hours part, so 3600 s reads "60:00".
    const auto total = static_cast<long long>(std::min(whole, 359999.0));
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld", total / 60, total % 60);
    return text;
}

} // namespace

// Handlers are attached later, in setupViews, because weak_from_this() is empty until a shared_ptr
// owns the screen.
AIMusicGenerateViewController::AIMusicGenerateViewController()
    : scrollView(std::make_shared<ui::ScrollView>()),
      themeField(AssistantForm::makeTextField("音乐主题/描述")),
      styleSegmented(AssistantForm::makeOptions(musicStyleTitles)),
      moodSegmented(AssistantForm::makeOptions(moodTitles)),
      generateButton(AssistantForm::makeActionButton("生成音乐", 10)),
      playerView(std::make_shared<ui::View>()),
      playButton(std::make_shared<ui::Button>(ui::ButtonType::System)),
      progressSlider(std::make_shared<ui::Slider>()),
      durationLabel(std::make_shared<ui::Label>()) {}

AIMusicGenerateViewController::~AIMusicGenerateViewController() = default;

void AIMusicGenerateViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupViews();
}

void AIMusicGenerateViewController::setupViews() {
    setTitle("AI 音乐创作");
    ui::View& root = *view();
    root.setBackgroundColor(ui::Color::systemBackground());

    generateButton->addTarget(
        weak_from_this(), [this](ui::Control&) { generate(); }, ui::ControlEvent::TouchUpInside);
    // Dropping the reply also drops the line in it that enables the button, so that is done here.
    // Only the two option controls are watched; typing in the theme field leaves the ask running.
    answer.dropOnChange(*this, {styleSegmented, moodSegmented}, [this] { generateButton->setEnabled(true); });
    setupPlayerView();

    auto column =
        AssistantForm::makeColumn({themeField, styleSegmented, moodSegmented, generateButton, playerView}, 16);
    AssistantForm::pinScrollingColumn(root, *scrollView, *column);
    ui::LayoutConstraint::activate({
        themeField->heightAnchor().constraintEqualToConstant(44),
        generateButton->heightAnchor().constraintEqualToConstant(50),
    });
    KeyboardAvoidance::insetContent(*this, scrollView);
}

void AIMusicGenerateViewController::setupPlayerView() {
    playerView->setBackgroundColor(ui::Color::systemGray5());
    playerView->layer().setCornerRadius(12);

    showPlaySymbol(false);
    playButton->setTintColor(ui::Color::systemBlue());
    playButton->imageView().setContentMode(ui::ContentMode::ScaleAspectFit);
    // There is nothing to play until generate has received a usable address, which enables the
    // button.
    playButton->setEnabled(false);
    playButton->addTarget(
        weak_from_this(), [this](ui::Control&) { playTapped(); }, ui::ControlEvent::TouchUpInside);
    progressSlider->addTarget(
        weak_from_this(), [this](ui::Control&) { progressChanged(); }, ui::ControlEvent::ValueChanged);
    durationLabel->setText("0:00 / 0:00");
    durationLabel->setFont(ui::Font::systemFont(12));
    durationLabel->setTextColor(ui::Color::secondaryLabel());
    durationLabel->setTextAlignment(ui::TextAlignment::Center);

    auto playerStack = AssistantForm::makeColumn({playButton, progressSlider, durationLabel}, 8);
    // Centring leaves the controls at their own widths, which is why the slider gets an explicit
    // width constraint below; the label and the button need none to fill the row.
    playerStack->setAlignment(ui::StackView::Alignment::Center);
    playerStack->setTranslatesAutoresizingMaskIntoConstraints(false);
    playerView->addSubview(playerStack);
    ui::View& player = *playerView;
    ui::LayoutConstraint::activate({
        // The player grows past 150 when its three controls need more.
        player.heightAnchor().constraintGreaterThanOrEqualToConstant(150),
        playerStack->topAnchor().constraintEqualTo(player.topAnchor(), 20),
        playerStack->leadingAnchor().constraintEqualTo(player.leadingAnchor(), 20),
        playerStack->trailingAnchor().constraintEqualTo(player.trailingAnchor(), -20),
        playerStack->bottomAnchor().constraintEqualTo(player.bottomAnchor(), -20),
        playButton->widthAnchor().constraintEqualToConstant(60),
        playButton->heightAnchor().constraintEqualToConstant(60),
        progressSlider->widthAnchor().constraintEqualTo(playerStack->widthAnchor()),
    });
}

// Nothing is sent unless theme, style and mood are all there. The button stays off until the reply
// arrives or is dropped, so taps cannot pile up requests.
void AIMusicGenerateViewController::generate() {
    const std::string theme = themeField->text();
    const std::optional<std::string> style = AssistantForm::selectedValue(*styleSegmented, musicStyleValues);
    const std::optional<std::string> mood = AssistantForm::selectedValue(*moodSegmented, moodValues);
    if (theme.empty() || !style || !mood) return;
    generateButton->setEnabled(false);

    NetworkService::request<MusicResponse>(
        musicPath, "POST", Params{{"theme", theme}, {"style", *style}, {"mood", *mood}}, readMusicResponse,
        whileAlive(*this, answer.begin([this](const Result<MusicResponse>& result) {
            generateButton->setEnabled(true);
            if (!result) {
                Toast::showError(result.error().localizedDescription(), *view());
                return;
            }
            // Only a web address is a track: anything else ends without a word.
            std::optional<core::URL> address = webURL(result->audioUrl);
            // The button was enabled above, so the user can ask again, and an earlier track stays
            // playable.
            if (!address) return;
            generatedUrl = std::move(address);
            playButton->setEnabled(true);
            // The address is already replaced at this point, while the running player keeps its
            // own bytes, slider and time. The new track is read at the next start.
            if (audioPlayer && audioPlayer->isPlaying()) return;
            // The player now stands for the new track, whose length shows once it plays.
            audioPlayer.reset();
            // Needed along with the reset: the timer belongs to the old player and would go on
            // firing without one.
            stopFollowingPlayback();
            durationLabel->setText("0:00 / --:--");
            progressSlider->setValue(0);
        })));
}

void AIMusicGenerateViewController::playTapped() {
    // The flag admits one read at a time; without it, two quick taps would fetch the track twice
    // and start two players in turn.
    if (!generatedUrl || isLoadingTrack) return;
    if (audioPlayer && audioPlayer->isPlaying()) {
        audioPlayer->pause();
        stopFollowingPlayback();
        showPlaySymbol(false);
        return;
    }
    // The whole track is read anew on the URL session's thread; playback starts on the main queue.
    isLoadingTrack = true;
    // The reply is made on the main queue, where it runs only while the screen exists.
    auto play = whileAlive(*this, [this](std::optional<std::string> track) {
        // Cleared before startPlayback, whose failure paths return early, so the play button
        // answers again whatever comes of the track.
        isLoadingTrack = false;
        startPlayback(std::move(track));
    });
    // The completion handler captures play and not the screen, so nothing on the session's thread
    // touches controls or fields.
    auto task = core::URLSession::shared().dataTask(
        core::URLRequest(*generatedUrl),
        [play](std::optional<std::string> data, std::optional<core::HTTPURLResponse> response,
               std::optional<core::URLError>) {
            // Success needs a body, a response and a 2xx status: 206 passes, while 404 is refused
            // even though it may carry a body. The error argument is ignored, since a failed read
            // becomes an empty track here.
            const bool fetched = data && response && response->statusCode >= 200 && response->statusCode < 300;
            std::optional<std::string> track = fetched ? std::move(data) : std::nullopt;
            // The lambda is mutable so that the bytes can be moved on into play; captures are
            // const otherwise, and the whole track would be copied.
            core::DispatchQueue::main().async([play, track = std::move(track)]() mutable { play(std::move(track)); });
        });
    task->resume();
}

// An empty optional stands for a failed read. The new player stays in a local variable until it is
// really playing, so each failure shows the toast and leaves audioPlayer as it was.
void AIMusicGenerateViewController::startPlayback(std::optional<std::string> track) {
    if (!track) {
        Toast::showError(playbackFailed, *view());
        return;
    }
    auto made = media::AudioPlayer::make(std::vector<std::uint8_t>(track->begin(), track->end()));
    if (!made) {
        Toast::showError(playbackFailed, *view());
        return;
    }
    std::shared_ptr<media::AudioPlayer> player = std::move(*made);
    // shared_from_this() yields a pointer to a base type that is no audio delegate; the cast back
    // to this class makes it convertible to one.
    player->setDelegate(std::static_pointer_cast<AIMusicGenerateViewController>(shared_from_this()));
    player->prepareToPlay();
    if (!player->play()) {
        Toast::showError(playbackFailed, *view());
        return;
    }
    audioPlayer = std::move(player);
    showPlaySymbol(true);
    // The slider counts in seconds, from which progressChanged sets the time directly. The range
    // is set before showProgress places the first value in it, and a negative length becomes 0.
    progressSlider->setMaximumValue(std::max(audioPlayer->duration(), 0.0));
    showProgress();
    // Must come before the new timer is stored: overwriting the pointer alone would not invalidate
    // a timer that is still scheduled.
    stopFollowingPlayback();
    progressTimer = core::Timer::scheduledTimer(progressInterval, true, weak_from_this(),
                                                whileAlive(*this, [this](core::Timer&) { showProgress(); }));
}

// Dragging to 90 on a track of 185.6 s moves playback to 90 s and shows "1:30 / 3:05" at once,
// without waiting for the next tick. With no player loaded, the drag changes no time.
void AIMusicGenerateViewController::progressChanged() {
    if (!audioPlayer) return;
    audioPlayer->setCurrentTime(progressSlider->value());
    showProgress();
}

void AIMusicGenerateViewController::showProgress() {
    if (!audioPlayer) return;
    durationLabel->setText(minutesAndSeconds(audioPlayer->currentTime()) + " / " +
                           minutesAndSeconds(audioPlayer->duration()));
    // The finger on the slider decides where it is.
    if (!progressSlider->isTracking()) progressSlider->setValue(audioPlayer->currentTime());
}

// May be called with no timer running, so callers need not check first.
void AIMusicGenerateViewController::stopFollowingPlayback() {
    if (progressTimer) progressTimer->invalidate();
    progressTimer.reset();
}

void AIMusicGenerateViewController::audioPlayerDidFinishPlaying(media::AudioPlayer& player, bool) {
    // An end reported by a player that has since been replaced must not stop the timer or change
    // the symbol of the current one.
    if (&player != audioPlayer.get()) return;
    // The last tick can be up to half a second old, so the label and slider are refreshed once
    // more before the timer goes. The player is kept, and the next tap on play reads the track
    // again.
    showProgress();
    stopFollowingPlayback();
    showPlaySymbol(false);
}

void AIMusicGenerateViewController::showPlaySymbol(bool playing) {
    playButton->setImage(ui::Image::systemName(playing ? pauseSymbol : playSymbol, 48));
}
