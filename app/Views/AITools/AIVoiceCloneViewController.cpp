/*
 * Records a voice sample, plays it back, and fetches and plays speech for a typed text.
 * recordTapped() starts or stops the recorder; the end of a recording comes back through
 * audioRecorderDidFinishRecording(), which loads the file into recordedData. Those bytes feed the
 * preview and must be present before generateTapped() sends anything. The reply to that request
 * holds only an address, so playDownloadedSpeech() fetches the sound in a second step. Preview and
 * generated speech share audioPlayer, so starting one replaces the other.
 */
#include "Views/AITools/AIVoiceCloneViewController.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

#include "Constants/AppColors.h"
#include "Utils/WebURL.h"
#include "Views/AITools/AIToolForm.h"
#include "Views/Common/TextViewPlaceholder.h"
#include "Views/Common/Toast.h"
#include "Views/Common/WhileAlive.h"
#include "platform/core/Clock.h"
#include "platform/core/Date.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/FileLocations.h"
#include "platform/core/URLRequest.h"
#include "platform/core/URLSession.h"
#include "platform/media/audio/AudioPlayer.h"
#include "platform/media/audio/AudioSession.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/controls/TextView.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/StackView.h"

namespace {

constexpr const char* voiceClonePath = "/ai/voice/clone";
constexpr const char* recordFailedText = "录音失败";
constexpr const char* generateIdleTitle = "生成语音";
constexpr const char* generateBusyTitle = "生成中...";

struct VoiceResponse {
    std::string audioUrl;
};

Decoded<VoiceResponse> readVoiceResponse(JsonObjectReader& r) {
    VoiceResponse reply;
    r.required("audioUrl", reply.audioUrl);
    return r.finish(std::move(reply));
}

// A new sample file: "voice_", the seconds since 1970 in their shortest form, ".caf".
core::URL sampleFileURL() {
    char seconds[32];
    // The shortest form may be plain or scientific: 1700000000.25 gives voice_1700000000.25.caf,
    // while an even 1700000000 gives voice_1.7e+09.caf. A double needs at most 24 characters this
    // way, so the buffer of 32 suffices and the error code is not read. to_chars writes no
    // terminating null, which is why the string is built from the range up to written.ptr.
    const auto written = std::to_chars(seconds, seconds + sizeof seconds, core::Date::now().timeIntervalSince1970);
    const auto path =
        core::FileLocations::temporaryDirectory() / ("voice_" + std::string(seconds, written.ptr) + ".caf");
    return core::URL::fileURL(path.string());
}

std::vector<std::uint8_t> readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    // Stream buffer iterators hand over the raw bytes; formatted reading would skip those that
    // look like white space. A file that cannot be opened gives an empty vector, the same as an
    // empty file.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Whole seconds between two times on the clock: never negative, 0 for anything that is no time.
long long wholeSecondsBetween(std::optional<double> start, double end) {
    // A missing start counts as the end itself, so the difference is 0. From 10.0 to 13.9 the
    // result is 3, as the cast cuts the fraction off; from 13.9 to 10.0 it is 0.
    const double elapsed = end - start.value_or(end);
    if (!std::isfinite(elapsed) || elapsed <= 0) return 0;
    // The cap keeps the value within the range of long long, outside which the cast would be
    // undefined.
    return static_cast<long long>(std::min(elapsed, 1e12));
}

// Speech is fetched from web addresses only, never from files or other schemes.
std::optional<core::URL> downloadableURL(const std::string& text) { return webURL(text); }

} // namespace

AIVoiceCloneViewController::AIVoiceCloneViewController()
    : recordButton(std::make_shared<ui::Button>(ui::ButtonType::System)),
      previewButton(std::make_shared<ui::Button>(ui::ButtonType::System)),
      generateButton(std::make_shared<ui::Button>(ui::ButtonType::System)),
      textView(std::make_shared<ui::TextView>()),
      voiceNameField(std::make_shared<ui::TextField>()),
      durationLabel(std::make_shared<ui::Label>()) {}

AIVoiceCloneViewController::~AIVoiceCloneViewController() = default;

void AIVoiceCloneViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupViews();
    setupAudioSession();
}

void AIVoiceCloneViewController::setupViews() {
    setTitle("声音克隆");
    view()->setBackgroundColor(ui::Color::systemBackground());

    voiceNameField->setPlaceholder("声音名称");
    voiceNameField->setBorderStyle(ui::TextBorderStyle::RoundedRect);
    voiceNameField->setAccessibilityIdentifier("aiVoiceClone.name");

    // The placeholder first: it keeps the font and inset the text view has at this moment.
    setPlaceholder(*textView, "输入要生成的文本...");
    textView->setFont(ui::Font::systemFont(14));
    textView->setBackgroundColor(ui::Color::systemGray5());
    textView->layer().setCornerRadius(8);
    textView->setTextContainerInset({12, 12, 12, 12});
    textView->setAccessibilityIdentifier("aiVoiceClone.text");

    recordButton->setTitleColor(ui::Color::white());
    // Half the button's height of 50, which makes its ends full half circles. Change the two
    // together.
    recordButton->layer().setCornerRadius(25);
    // Gives the button its first title and background, which are set nowhere else in this method.
    showRecordingLook(false);

    durationLabel->setText("录音时长: 0秒");
    durationLabel->setFont(ui::Font::systemFont(14));
    durationLabel->setTextColor(ui::Color::secondaryLabel());
    durationLabel->setTextAlignment(ui::TextAlignment::Center);

    previewButton->setTitle("试听录音");
    previewButton->setBackgroundColor(ui::Color::systemGray5());
    previewButton->layer().setCornerRadius(8);
    previewButton->setContentEdgeInsets({6, 16, 6, 16});
    // Off until audioRecorderDidFinishRecording() has a successful recording to offer.
    previewButton->setEnabled(false);

    generateButton->setTitle(generateIdleTitle);
    generateButton->setTitleColor(ui::Color::white());
    generateButton->setBackgroundColor(AppColors::primaryDark());
    generateButton->layer().setCornerRadius(10);

    recordButton->addTarget(
        weak_from_this(), [this](ui::Control&) { recordTapped(); }, ui::ControlEvent::TouchUpInside);
    previewButton->addTarget(
        weak_from_this(), [this](ui::Control&) { previewTapped(); }, ui::ControlEvent::TouchUpInside);
    generateButton->addTarget(
        weak_from_this(), [this](ui::Control&) { generateTapped(); }, ui::ControlEvent::TouchUpInside);

    auto stack = AIToolForm::makeStack(
        {voiceNameField, textView, recordButton, durationLabel, previewButton, generateButton}, 16);
    // Centred views keep their own widths instead of filling the stack, so the widths have to be
    // given below.
    stack->setAlignment(ui::StackView::Alignment::Center);
    AIToolForm::placeInScrollView(*this, stack);
    // The name and the text take the form's whole width.
    ui::LayoutConstraint::activate({
        voiceNameField->heightAnchor().constraintEqualToConstant(44),
        voiceNameField->widthAnchor().constraintEqualTo(stack->widthAnchor()),
        textView->heightAnchor().constraintEqualToConstant(100),
        textView->widthAnchor().constraintEqualTo(stack->widthAnchor()),
        recordButton->widthAnchor().constraintEqualToConstant(120),
        recordButton->heightAnchor().constraintEqualToConstant(50),
        generateButton->widthAnchor().constraintEqualToConstant(200),
        generateButton->heightAnchor().constraintEqualToConstant(50),
    });
}

// Recording and playback both happen on this screen, so one category that covers both is set when
// the view loads, and no switch is needed between taps.
void AIVoiceCloneViewController::setupAudioSession() {
    // Without a session that records, record() refuses and says so; nothing to do here.
    media::AudioSession& session = media::AudioSession::sharedInstance();
    (void)session.setCategory(media::AudioSession::Category::PlayAndRecord, media::AudioSession::Mode::Default);
    (void)session.setActive(true);
}

// ---- Recording ---------------------------------------------------------------------------------

void AIVoiceCloneViewController::recordTapped() {
    if (audioRecorder && audioRecorder->isRecording()) {
        // The look is not changed here: the delegate call that follows the end of the recording
        // does it, so a stop by tap and an end from elsewhere take the same path.
        audioRecorder->stop();
        return;
    }
    media::AudioSession& session = media::AudioSession::sharedInstance();
    // Covers refused access as well as granted: startRecording() then fails at record() and shows
    // the same message. Only an undecided user is asked, and the recording goes on from the
    // answer.
    if (session.recordPermission() != media::AudioSession::RecordPermission::Undetermined) {
        startRecording();
        return;
    }
    session.requestRecordPermission(whileAlive(*this, [this](bool granted) {
        if (granted) startRecording();
        else Toast::showError(recordFailedText, *view());
    }));
}

void AIVoiceCloneViewController::startRecording() {
    auto made = media::AudioRecorder::make(sampleFileURL(), {media::audioFormatAppleIMA4, 44100.0, 1, 16});
    if (!made) {
        Toast::showError(recordFailedText, *view());
        return;
    }
    // Kept in a local until it really records, so a failed start does not replace the recorder of
    // an earlier sample.
    std::shared_ptr<media::AudioRecorder> recorder = std::move(*made);
    // shared_from_this() needs the screen to be owned by a shared_ptr. The recorder gets a weak
    // reference only: the screen owns the recorder, and a strong one back would keep both alive
    // for good.
    auto self = std::static_pointer_cast<AIVoiceCloneViewController>(shared_from_this());
    // Set before record(), so that the end of the recording is reported however soon it comes.
    recorder->setDelegate(std::weak_ptr<media::AudioRecorderDelegate>(self));
    // No microphone, access refused or the microphone busy: the screen stays as it was.
    if (!recorder->record()) {
        Toast::showError(recordFailedText, *view());
        return;
    }
    audioRecorder = std::move(recorder);
    // Taken after record() has succeeded, so the time spent starting up is not counted in the
    // duration shown.
    recordingStartTime = core::now();
    showRecordingLook(true);
}

void AIVoiceCloneViewController::showRecordingLook(bool recording) {
    recordButton->setTitle(recording ? "停止录音" : "开始录音");
    recordButton->setBackgroundColor(recording ? ui::Color::systemOrange() : ui::Color::systemRed());
}

void AIVoiceCloneViewController::audioRecorderDidFinishRecording(media::AudioRecorder& recorder, bool successfully) {
    (void)recorder;
    // Whatever the end, nothing records any more.
    showRecordingLook(false);
    // A failed recording stops here and leaves the earlier sample, its duration and the preview
    // button as they were.
    if (!successfully || !audioRecorder) return;
    // A recorder address without a file path becomes an empty path, which cannot be opened and
    // yields no bytes. previewTapped() and generateTapped() both turn empty data away.
    recordedData = readWholeFile(audioRecorder->url().filePath().value_or(""));
    const long long seconds = wholeSecondsBetween(recordingStartTime, core::now());
    durationLabel->setText("录音时长: " + std::to_string(seconds) + "秒");
    previewButton->setEnabled(true);
}

// ---- Playing -----------------------------------------------------------------------------------

void AIVoiceCloneViewController::previewTapped() {
    if (recordedData.empty()) return;
    auto made = media::AudioPlayer::make(recordedData);
    if (!made) {
        Toast::showError("播放失败", *view());
        return;
    }
    // The member keeps the player alive after this method returns; a local one would be destroyed
    // as its sound began. An earlier player is let go here.
    audioPlayer = std::move(*made);
    audioPlayer->setCurrentTime(0);
    audioPlayer->play();
}

void AIVoiceCloneViewController::generateTapped() {
    const std::string text = textView->text();
    const std::string voiceName = voiceNameField->text();
    // Text, name and a loaded sample are all needed. The test stands before showGenerating(true),
    // so a tap that sends nothing does not leave the button waiting.
    if (text.empty() || voiceName.empty() || recordedData.empty()) return;
    // One request at a time: the button waits, titled so, until its answer has been handled.
    showGenerating(true);
    AIToolForm::send<VoiceResponse>(*this, voiceClonePath, Params{{"text", text}, {"voice_name", voiceName}},
                                    readVoiceResponse, [this](Result<VoiceResponse> result) {
                                        // The button is free as soon as the address or an error
                                        // has arrived, before the sound itself is fetched.
                                        showGenerating(false);
                                        if (!result) {
                                            Toast::showError(result.error().localizedDescription(), *view());
                                            return;
                                        }
                                        playDownloadedSpeech(result->audioUrl);
                                    });
}

void AIVoiceCloneViewController::showGenerating(bool generating) {
    generateButton->setEnabled(!generating);
    generateButton->setTitle(generating ? generateBusyTitle : generateIdleTitle);
}

void AIVoiceCloneViewController::playDownloadedSpeech(const std::string& audioUrl) {
    const std::optional<core::URL> url = downloadableURL(audioUrl);
    // An address turned down by downloadableURL() ends here without a message, and the current
    // player is left as it is.
    if (!url) return;
    // A plain fetch: the API's token stays with the API.
    core::URLRequest request(*url);
    request.redirectPolicy = core::RedirectPolicy::anyHTTP;
    // Played on the main queue, and only while the screen exists.
    auto play = whileAlive(*this, [this](const std::string& bytes) {
        // Only this reply's sound plays: bytes that are no sound leave every player silent.
        auto made = media::AudioPlayer::make(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
        if (!made) return;
        audioPlayer = std::move(*made);
        audioPlayer->play();
    });
    // The handler holds its own copy of play, since this method has returned long before the bytes
    // arrive. The copy does not keep the screen alive.
    auto task = core::URLSession::shared().dataTask(
        std::move(request),
        [play](std::optional<std::string> data, std::optional<core::HTTPURLResponse>, std::optional<core::URLError>) {
            // The response and the error are not looked at: a fetch that brought no bytes, for
            // whatever reason, plays nothing.
            if (!data || data->empty()) return;
            // The bytes are moved into the queued block, because the handler's argument is gone by
            // the time the block runs.
            core::DispatchQueue::main().async([play, bytes = std::move(*data)]() mutable { play(bytes); });
        });
    // A data task is created suspended; without this call nothing would be fetched.
    task->resume();
}
