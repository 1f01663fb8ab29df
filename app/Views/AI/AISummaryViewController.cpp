/*
 * Sends pasted text and a chosen length to the summary endpoint and shows the summary that comes
 * back. setupViews installs the input's hint, wires the button and fills the page with one column.
 * summarize refuses input that is still the hint, then switches the button to its busy state. That
 * state covers both the title and the enabled flag, and is undone in two places: the reply handler
 * and the option-change callback.
 */
#include "Views/AI/AISummaryViewController.h"

#include <string>
#include <utility>
#include <vector>

#include "Models/Coding/Coding.h"
#include "Services/NetworkService.h"
#include "Views/AI/AssistantForm.h"
#include "Views/Common/Toast.h"
#include "Views/Common/WhileAlive.h"
#include "Views/Common/TextBox.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/StackView.h"

namespace {

constexpr const char* summaryPath = "/ai/summary";
constexpr const char* summaryHint = "请粘贴需要摘要的文章内容...";
constexpr const char* summarizeTitle = "生成摘要";
constexpr const char* summarizingTitle = "生成中...";
const std::vector<std::string> summaryLengthTitles = {"简短", "适中", "详细"};
// Matched to the titles above by index, so 详细, at index 2, is sent as "long".
const std::vector<std::string> summaryLengthValues = {"short", "medium", "long"};

// The unnamed namespace keeps this type and its reader apart from the same names in the text
// summary screen, which would otherwise clash at link time.
struct SummaryResponse {
    std::string summary;
};

Decoded<SummaryResponse> readSummaryResponse(JsonObjectReader& r) {
    SummaryResponse response;
    r.required("summary", response.summary);
    return r.finish(std::move(response));
}

} // namespace

AISummaryViewController::AISummaryViewController()
    : lengthSegmented(AssistantForm::makeOptions(summaryLengthTitles)),
      inputTextView(makeTextBox(ui::Font::systemFont(16), 12, true)),
      summarizeButton(AssistantForm::makeActionButton(summarizeTitle, 10)),
      outputTextView(makeTextBox(ui::Font::systemFont(16), 12, false)),
      inputHint(std::make_shared<AssistantForm::InTextHint>(summaryHint)) {}

AISummaryViewController::~AISummaryViewController() = default;

void AISummaryViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupViews();
}

void AISummaryViewController::setupViews() {
    setTitle("AI 摘要");
    ui::View& root = *view();
    root.setBackgroundColor(ui::Color::systemBackground());

    // The hint object is passed twice: once to act on, and once as the shared pointer that becomes
    // the text view's delegate.
    inputHint->install(*inputTextView, inputHint);
    summarizeButton->addTarget(
        weak_from_this(), [this](ui::Control&) { summarize(); }, ui::ControlEvent::TouchUpInside);
    // The reply handler is skipped for a dropped answer, so the title and the enabled flag are
    // both restored here. A new busy-state change in summarize needs its undo here as well as in
    // the handler.
    answer.dropOnChange(*this, {lengthSegmented}, [this] {
        summarizeButton->setEnabled(true);
        summarizeButton->setTitle(summarizeTitle);
    });

    auto column = AssistantForm::makeColumn({lengthSegmented, inputTextView, summarizeButton, outputTextView}, 12);
    // Input and button have fixed heights, so the output box takes what is left down to the bottom
    // edge.
    AssistantForm::pinColumn(root, *column, true);
    ui::LayoutConstraint::activate({
        inputTextView->heightAnchor().constraintEqualToConstant(150),
        summarizeButton->heightAnchor().constraintEqualToConstant(50),
    });
}

void AISummaryViewController::summarize() {
    const std::string text = inputTextView->text();
    const std::optional<std::string> length = AssistantForm::selectedValue(*lengthSegmented, summaryLengthValues);
    // Until editing begins the view's text is the hint itself, so a plain empty() test would send
    // the hint to be summarized.
    if (inputHint->isEmptyInput(text) || !length) return;
    summarizeButton->setEnabled(false);
    summarizeButton->setTitle(summarizingTitle);

    NetworkService::request<SummaryResponse>(
        summaryPath, "POST", Params{{"text", text}, {"length", *length}}, readSummaryResponse,
        whileAlive(*this, answer.begin([this](const Result<SummaryResponse>& result) {
            summarizeButton->setEnabled(true);
            summarizeButton->setTitle(summarizeTitle);
            if (!result) {
                Toast::showError(result.error().localizedDescription(), *view());
                return;
            }
            outputTextView->setText(result->summary);
        })));
}
