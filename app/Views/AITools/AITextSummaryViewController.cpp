/*
 * Sends entered text and a chosen length for summarizing and writes the returned summary into the
 * output box. The constructor creates the controls, and setupViews wires them and places them in a
 * scroll view. summarize ignores a tap when the text is empty or no length is selected. While a
 * request is pending the button stays disabled, until either the reply arrives or a change of
 * length drops it.
 */
#include "Views/AITools/AITextSummaryViewController.h"

#include <string>
#include <utility>

#include "Services/NetworkService.h"
#include "Views/AITools/AIToolForm.h"
#include "Views/Common/Toast.h"
#include "Views/Common/WhileAlive.h"
#include "Views/Common/TextBox.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/controls/TextView.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/StackView.h"

namespace {

constexpr const char* summarizePath = "/ai/text/summarize";
// Same order as the option titles given in the constructor. The third value here is "detailed",
// while the other summary screen sends "long" for the same title, so the two lists cannot be
// merged.
constexpr const char* summaryLengthValues[] = {"short", "medium", "detailed"};

// Local to this file through the unnamed namespace, so it can change without touching the other
// screen's type of the same name.
struct SummaryResponse {
    std::string summary;
};

Decoded<SummaryResponse> readSummaryResponse(JsonObjectReader& r) {
    SummaryResponse reply;
    r.required("summary", reply.summary);
    return r.finish(std::move(reply));
}

} // namespace

AITextSummaryViewController::AITextSummaryViewController()
    : inputTextView(makeTextBox(ui::Font::systemFont(14), 8, true)),
      lengthSegmented(AIToolForm::makeOptionRow({"简短", "中等", "详细"})),
      summaryButton(AIToolForm::makeActionButton("生成摘要")),
      outputTextView(makeTextBox(ui::Font::systemFont(14), 8, false)) {}

AITextSummaryViewController::~AITextSummaryViewController() = default;

void AITextSummaryViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupViews();
}

void AITextSummaryViewController::setupViews() {
    setTitle("AI 文本摘要");
    view()->setBackgroundColor(ui::Color::systemBackground());
    // Identifiers serve UI automation and are not read out to users; renaming one breaks lookups
    // by the old name.
    inputTextView->setAccessibilityIdentifier("aiSummary.input");
    outputTextView->setAccessibilityIdentifier("aiSummary.output");
    summaryButton->addTarget(
        weak_from_this(), [this](ui::Control&) { summarize(); }, ui::ControlEvent::TouchUpInside);
    // Dropping the answer also drops the handler call that would enable the button, so it is
    // enabled here. Edits to the input text do not count as a change.
    answer.dropOnChange(*this, {lengthSegmented}, [this] { summaryButton->setEnabled(true); });

    auto stack = AIToolForm::makeStack({inputTextView, lengthSegmented, summaryButton, outputTextView}, 16);
    AIToolForm::placeInScrollView(*this, stack);
    // Both boxes need set heights, since the scrolling content offers no remaining space for them
    // to fill.
    ui::LayoutConstraint::activate({
        inputTextView->heightAnchor().constraintEqualToConstant(200),
        outputTextView->heightAnchor().constraintEqualToConstant(150),
    });
}

void AITextSummaryViewController::summarize() {
    const std::string text = inputTextView->text();
    const auto length = AIToolForm::wireValue(*lengthSegmented, summaryLengthValues);
    // Only a truly empty text stops the request; the text is not trimmed, so spaces alone are
    // sent.
    if (text.empty() || !length) return;
    summaryButton->setEnabled(false);
    NetworkService::request<SummaryResponse>(summarizePath, "POST", Params{{"text", text}, {"length", *length}},
                                             readSummaryResponse,
                                             whileAlive(*this, answer.begin([this](Result<SummaryResponse> result) {
                                                 // Runs for success and failure alike, so the user
                                                 // can try again after the error toast, with the
                                                 // earlier summary still in place.
                                                 summaryButton->setEnabled(true);
                                                 if (!result) {
                                                     Toast::showError(result.error().localizedDescription(), *view());
                                                     return;
                                                 }
                                                 outputTextView->setText(result->summary);
                                             })));
}
