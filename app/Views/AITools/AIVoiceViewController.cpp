/*
 * Runs a two-mode voice form in one column of controls, where the selected segment alone decides
 * which views show. Setup wires the controls and then applies the first mode; from then on each
 * change of segment recomputes the visibility. The speech mode only waits on the main queue and
 * swaps its button for a fixed sample text, while the other mode posts the typed text and reports
 * the outcome in a toast. Both finish in callbacks that come later, so these are wrapped to the
 * controller's lifetime.
 */
#include "Views/AITools/AIVoiceViewController.h"

#include <string>
#include <utility>

#include "Services/NetworkService.h"
#include "Utils/ColorHelpers.h"
#include "Views/AITools/AIToolForm.h"
#include "Views/Common/Toast.h"
#include "Views/Common/WhileAlive.h"
#include "Views/Common/TextBox.h"
#include "platform/core/DispatchQueue.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/controls/TextView.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/StackView.h"

namespace {

// Path the typed text is posted to, under the key "text".
constexpr const char* ttsPath = "/ai/tts";
// Nothing is recorded: the button says it shows a demonstration.
constexpr const char* recordIdleTitle = "语音识别演示";
constexpr const char* recordBusyTitle = "演示中...";
// Position of "语音转文字" in the option row the constructor builds. Any other index is treated as text
// to speech, so reordering the titles means changing this number too.
constexpr int speechMode = 0;

// The synthesised speech's address: read, so that a reply without it fails, and not used further.
struct TTSResponse {
    std::string audioUrl;
};

// A reply without the address ends as a failed result, which synthesize() shows as an error toast
// rather than as a success.
Decoded<TTSResponse> readTTSResponse(JsonObjectReader& r) {
    TTSResponse reply;
    r.required("audioUrl", reply.audioUrl);
    return r.finish(std::move(reply));
}

} // namespace

// The controls exist from construction on, but their actions are wired later in setupViews():
// weak_from_this() yields an empty pointer until a shared_ptr owns the controller, which cannot be
// the case inside the constructor.
AIVoiceViewController::AIVoiceViewController()
    : modeSegmented(AIToolForm::makeOptionRow({"语音转文字", "文字转语音"})),
      inputTextView(makeTextBox(ui::Font::systemFont(16), 12, true)),
      outputLabel(std::make_shared<ui::Label>()),
      outputBox(std::make_shared<ui::View>()),
      recordButton(AIToolForm::makeActionButton(recordIdleTitle)),
      synthesizeButton(AIToolForm::makeActionButton("合成语音", darker(ui::Color::systemGreen(), 40))) {}

AIVoiceViewController::~AIVoiceViewController() = default;

void AIVoiceViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupViews();
}

void AIVoiceViewController::setupViews() {
    setTitle("AI 语音");
    ui::View& root = *view();
    root.setBackgroundColor(ui::Color::systemBackground());

    outputLabel->setFont(ui::Font::systemFont(16));
    // Zero lifts the line limit, so a long text wraps instead of being cut to one line.
    outputLabel->setNumberOfLines(0);
    outputBox->setBackgroundColor(ui::Color::systemGray5());
    outputBox->layer().setCornerRadius(12);
    outputLabel->setTranslatesAutoresizingMaskIntoConstraints(false);
    outputBox->addSubview(outputLabel);
    // The label is centred in the box and may grow until 12 pt remain above and below it: with the
    // box at 100 high, that leaves at most 76 for the text.
    ui::LayoutConstraint::activate({
        outputLabel->topAnchor().constraintGreaterThanOrEqualTo(outputBox->topAnchor(), 12),
        outputLabel->bottomAnchor().constraintLessThanOrEqualTo(outputBox->bottomAnchor(), -12),
        outputLabel->centerYAnchor().constraintEqualTo(outputBox->centerYAnchor()),
        outputLabel->leadingAnchor().constraintEqualTo(outputBox->leadingAnchor(), 12),
        outputLabel->trailingAnchor().constraintEqualTo(outputBox->trailingAnchor(), -12),
    });
    inputTextView->setAccessibilityIdentifier("aiVoice.input");
    outputLabel->setAccessibilityIdentifier("aiVoice.output");

    // The action holds a bare this, so the weak owner is passed along with it.
    modeSegmented->addTarget(
        weak_from_this(), [this](ui::Control&) { modeChanged(); }, ui::ControlEvent::ValueChanged);
    recordButton->addTarget(
        weak_from_this(), [this](ui::Control&) { recordTapped(); }, ui::ControlEvent::TouchUpInside);
    synthesizeButton->addTarget(
        weak_from_this(), [this](ui::Control&) { synthesize(); }, ui::ControlEvent::TouchUpInside);

    auto stack = AIToolForm::makeStack({modeSegmented, inputTextView, recordButton, outputBox, synthesizeButton}, 12);
    AIToolForm::placeInView(root, *stack);
    // Just below required: the stack folds away whichever set the mode hides.
    auto inputHeight = inputTextView->heightAnchor().constraintEqualToConstant(120);
    auto outputHeight = outputBox->heightAnchor().constraintEqualToConstant(100);
    inputHeight->setPriority(999);
    outputHeight->setPriority(999);
    ui::LayoutConstraint::activate({inputHeight, outputHeight});
    // No ValueChanged has fired yet, so the first mode is applied by hand; without this the views
    // of both modes would stand in the column together.
    modeChanged();
}

// Sets all four views on every call, so it also undoes what a finished demonstration left behind.
// Index 0 shows only the record button; index 1 shows the input, the output box and the synthesis
// button.
void AIVoiceViewController::modeChanged() {
    const bool speech = modeSegmented->selectedSegmentIndex() == speechMode;
    inputTextView->setHidden(speech);
    recordButton->setHidden(!speech);
    outputBox->setHidden(speech);
    synthesizeButton->setHidden(speech);
}

void AIVoiceViewController::recordTapped() {
    recordButton->setTitle(recordBusyTitle);
    // The wait does not block the main thread, and the user may leave the screen meanwhile, hence
    // whileAlive around the bare this.
    core::DispatchQueue::main().asyncAfter(demonstrationSeconds, whileAlive(*this, [this] {
                                               recordButton->setTitle(recordIdleTitle);
                                               outputLabel->setText("这是语音识别的示例文本");
                                               // The sample takes the button's place, and a change
                                               // of mode and back brings the button again. If the
                                               // user moved to text to speech during the wait,
                                               // these two lines ask for what that mode already
                                               // shows.
                                               outputBox->setHidden(false);
                                               recordButton->setHidden(true);
                                           }));
}

void AIVoiceViewController::synthesize() {
    const std::string text = inputTextView->text();
    // Only empty text stops here; spaces and line breaks are sent as typed.
    if (text.empty()) return;
    // Disabled until the reply comes, so a second tap cannot start a request beside the first.
    synthesizeButton->setEnabled(false);
    NetworkService::request<TTSResponse>(ttsPath, "POST", Params{{"text", text}}, readTTSResponse,
                                         whileAlive(*this, [this](Result<TTSResponse> result) {
                                             // Comes before the outcome is looked at, so that the
                                             // user can try again after a failure as well.
                                             synthesizeButton->setEnabled(true);
                                             if (result) Toast::showSuccess("语音合成完成", *view());
                                             else Toast::showError(result.error().localizedDescription(), *view());
                                         }));
}
