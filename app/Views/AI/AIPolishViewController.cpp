/*
 * Sends the text with a tone to be rewritten and puts the reply in a second text box, leaving the
 * input as it was. The button's title and enabled state are the only sign of a running request, so
 * polish, its reply and the tone-change handler must keep the two in step. The reply passes
 * through answer and whileAlive, so it reaches the controls only if the tone is unchanged and the
 * screen still exists.
 */
#include "Views/AI/AIPolishViewController.h"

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

constexpr const char* polishPath = "/ai/polish";
constexpr const char* polishHint = "请输入需要润色的文本...";
constexpr const char* polishTitle = "开始润色";
constexpr const char* polishingTitle = "润色中...";
// Matched by position: 简洁 at index 2 is sent as concise. Keep both lists in the same order.
const std::vector<std::string> toneTitles = {"专业", "友好", "简洁"};
const std::vector<std::string> toneValues = {"professional", "friendly", "concise"};

struct PolishResponse {
    std::string polishedText;
};

// A reply without polishedText becomes an error result, so the output is not overwritten with an
// empty string.
Decoded<PolishResponse> readPolishResponse(JsonObjectReader& r) {
    PolishResponse response;
    r.required("polishedText", response.polishedText);
    return r.finish(std::move(response));
}

} // namespace

AIPolishViewController::AIPolishViewController()
    : toneSegmented(AssistantForm::makeOptions(toneTitles)),
      inputTextView(makeTextBox(ui::Font::systemFont(16), 12, true)),
      polishButton(AssistantForm::makeActionButton(polishTitle, 10)),
      outputTextView(makeTextBox(ui::Font::systemFont(16), 12, false)),
      inputHint(std::make_shared<AssistantForm::InTextHint>(polishHint)) {}

AIPolishViewController::~AIPolishViewController() = default;

void AIPolishViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupViews();
}

void AIPolishViewController::setupViews() {
    setTitle("AI 润色");
    ui::View& root = *view();
    root.setBackgroundColor(ui::Color::systemBackground());

    inputHint->install(*inputTextView, inputHint);
    polishButton->addTarget(
        weak_from_this(), [this](ui::Control&) { polish(); }, ui::ControlEvent::TouchUpInside);
    // Does for the button what the dropped reply would have done. Switching from 专业 to 简洁 during a
    // request makes it tappable again at once, and the late professional text does not appear.
    answer.dropOnChange(*this, {toneSegmented}, [this] {
        polishButton->setEnabled(true);
        polishButton->setTitle(polishTitle);
    });

    auto column = AssistantForm::makeColumn({toneSegmented, inputTextView, polishButton, outputTextView}, 12);
    AssistantForm::pinColumn(root, *column, true);
    ui::LayoutConstraint::activate({
        inputTextView->heightAnchor().constraintEqualToConstant(120),
        polishButton->heightAnchor().constraintEqualToConstant(50),
    });
}

void AIPolishViewController::polish() {
    const std::string text = inputTextView->text();
    const std::optional<std::string> tone = AssistantForm::selectedValue(*toneSegmented, toneValues);
    // The hint object decides what counts as empty, not a plain empty() test, so use the same
    // check wherever this input is read.
    if (inputHint->isEmptyInput(text) || !tone) return;
    polishButton->setEnabled(false);
    polishButton->setTitle(polishingTitle);

    NetworkService::request<PolishResponse>(
        polishPath, "POST", Params{{"text", text}, {"tone", *tone}}, readPolishResponse,
        whileAlive(*this, answer.begin([this](const Result<PolishResponse>& result) {
            // Restored ahead of the error check, so that success and failure both end with a
            // usable button.
            polishButton->setEnabled(true);
            polishButton->setTitle(polishTitle);
            if (!result) {
                Toast::showError(result.error().localizedDescription(), *view());
                return;
            }
            outputTextView->setText(result->polishedText);
        })));
}
