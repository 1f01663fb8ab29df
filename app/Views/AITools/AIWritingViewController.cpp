/*
 * Sends a typed request and a chosen style to the back end and shows the text that comes back. The
 * prompt's hint is real text in the view, told apart by its colour when editing begins and by its
 * wording when the request is made. One request runs at a time, with the button disabled and
 * retitled meanwhile. Changing the style drops the pending answer and frees the button at once, so
 * a text in the former style does not appear under the new one.
 */
#include "Views/AITools/AIWritingViewController.h"

#include <string>
#include <utility>

#include "Services/NetworkService.h"
#include "Views/AITools/AIToolForm.h"
#include "Views/Common/Toast.h"
#include "Views/Common/WhileAlive.h"
#include "Views/Common/TextBox.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/layout/StackView.h"

namespace {

constexpr const char* writingPath = "/ai-tools/copywriting/generate";
constexpr const char* writingIdleTitle = "生成内容";
constexpr const char* writingBusyTitle = "生成中...";
// "正式" asks the writer for its professional register.
constexpr const char* styleValues[] = {"专业", "幽默", "简洁"};

struct WritingResponse {
    std::string content;
};

// A reply without "content" becomes a failed result and takes the error path in generate().
Decoded<WritingResponse> readWritingResponse(JsonObjectReader& r) {
    WritingResponse reply;
    r.required("content", reply.content);
    return r.finish(std::move(reply));
}

} // namespace

// The style titles stand in the same order as styleValues, which is looked up by position: the
// first, "正式", is sent as "专业". Add, remove or move entries in both together.
AIWritingViewController::AIWritingViewController()
    : promptTextView(makeTextBox(ui::Font::systemFont(16), 12, true)),
      resultTextView(makeTextBox(ui::Font::systemFont(16), 12, false)),
      generateButton(AIToolForm::makeActionButton(writingIdleTitle)),
      styleSegmented(AIToolForm::makeOptionRow({"正式", "幽默", "简洁"})) {}

AIWritingViewController::~AIWritingViewController() = default;

void AIWritingViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupViews();
}

void AIWritingViewController::setupViews() {
    setTitle("AI 写作");
    ui::View& root = *view();
    root.setBackgroundColor(ui::Color::systemBackground());

    promptTextView->setText(promptPlaceholder);
    promptTextView->setTextColor(ui::Color::placeholderText());
    // The cast needs a shared_ptr that already owns the controller, so this belongs in view setup
    // and not in the constructor.
    promptTextView->setDelegate(
        std::weak_ptr<ui::TextViewDelegate>(std::static_pointer_cast<AIWritingViewController>(shared_from_this())));
    promptTextView->setAccessibilityIdentifier("aiWriting.prompt");
    resultTextView->setAccessibilityIdentifier("aiWriting.result");
    generateButton->addTarget(
        weak_from_this(), [this](ui::Control&) { generate(); }, ui::ControlEvent::TouchUpInside);
    // A dropped answer never reaches the handler in generate() that restores the button, so it is
    // restored here. Only the style is watched: editing the prompt leaves the request running.
    answer.dropOnChange(*this, {styleSegmented}, [this] {
        generateButton->setEnabled(true);
        generateButton->setTitle(writingIdleTitle);
    });

    auto stack = AIToolForm::makeStack({styleSegmented, promptTextView, generateButton, resultTextView}, 12);
    AIToolForm::placeInView(root, *stack);
    // The result reads in what is left of the screen, and never shrinks below a few lines.
    auto resultReachesDown =
        resultTextView->bottomAnchor().constraintEqualTo(root.safeAreaLayoutGuide().bottomAnchor(), -20);
    // Below required, so on a short screen this gives way to the 160 minimum instead of
    // conflicting with it.
    resultReachesDown->setPriority(750);
    ui::LayoutConstraint::activate({
        promptTextView->heightAnchor().constraintEqualToConstant(100),
        resultTextView->heightAnchor().constraintGreaterThanOrEqualToConstant(160),
        resultReachesDown,
    });
}

// The colour marks the hint. Once cleared, the text has the label colour, so later edits keep what
// the user wrote, even if it matches the hint word for word.
void AIWritingViewController::didBeginEditing(ui::TextView& textView) {
    if (&textView != promptTextView.get() || textView.textColor() != ui::Color::placeholderText()) return;
    textView.setText("");
    textView.setTextColor(ui::Color::label());
}

void AIWritingViewController::generate() {
    const std::string prompt = promptTextView->text();
    const auto style = AIToolForm::wireValue(*styleSegmented, styleValues);
    // An untouched hint counts as no prompt, and so does the same wording typed by hand. The style
    // is optional and must be checked before it is dereferenced below.
    if (prompt.empty() || prompt == promptPlaceholder || !style) return;
    generateButton->setEnabled(false);
    generateButton->setTitle(writingBusyTitle);
    // answer.begin ties the handler to this request so a style change can drop it, and whileAlive
    // covers the controller going away first.
    NetworkService::request<WritingResponse>(
        writingPath, "POST", Params{{"type", "文案创作"}, {"context", prompt}, {"style", *style}}, readWritingResponse,
        whileAlive(*this, answer.begin([this](Result<WritingResponse> result) {
            generateButton->setEnabled(true);
            generateButton->setTitle(writingIdleTitle);
            // A failure leaves the previous result on screen; only a new text replaces it.
            if (!result) {
                Toast::showError(result.error().localizedDescription(), *view());
                return;
            }
            resultTextView->setText(result->content);
        })));
}
