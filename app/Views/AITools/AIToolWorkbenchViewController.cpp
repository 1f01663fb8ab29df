/*
 * Runs one writing tool on the user's text and shows what comes back. The constructor makes the
 * controls, setupViews arranges them, and a tap on the button calls generate, which posts the
 * tool's id and the input to the server. The reply, decoded by readAIGenerateResponse, ends up in
 * the output box, as does the message for a failure. While a request is on its way the button is
 * disabled and the indicator turns, and the reply handler undoes both.
 */
#include "Views/AITools/AIToolWorkbenchViewController.h"

#include <string>
#include <utility>

#include "Constants/AppColors.h"
#include "Services/Network/FailureWords.h"
#include "Services/NetworkService.h"
#include "Views/AITools/AIToolForm.h"
#include "Views/Common/KeyboardAvoidance.h"
#include "Views/Common/ScrollColumn.h"
#include "Views/Common/WhileAlive.h"
#include "Views/Common/TextBox.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/TextView.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/layout/StackView.h"
#include "platform/ui/lists/ScrollView.h"

namespace AIToolWorkbench {
namespace {

constexpr const char* generatePath = "/ai/generate";

struct AIGenerateResponse {
    std::string output;
};

// Fills a local reply and leaves the verdict to finish, which returns either form of the Decoded
// result, so no failure branch is needed here. A further field would be read before finish,
// because that call moves the reply away.
Decoded<AIGenerateResponse> readAIGenerateResponse(JsonObjectReader& r) {
    AIGenerateResponse reply;
    r.required("output", reply.output);
    return r.finish(std::move(reply));
}

} // namespace
} // namespace AIToolWorkbench

// Takes the tool by value and moves it in, so the workbench has its own copy of the id and name
// for as long as it lives.
AIToolWorkbenchViewController::AIToolWorkbenchViewController(AIToolSelectorViewController::AITool tool)
    : tool_(std::move(tool)),
      inputTextView(makeTextBox(ui::Font::systemFont(15), 12, true)),
      outputTextView(makeTextBox(ui::Font::systemFont(15), 12, false)),
      generateButton(AIToolForm::makeActionButton("生成", AppColors::primaryDark())),
      loadingIndicator(std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::Large)) {}

AIToolWorkbenchViewController::~AIToolWorkbenchViewController() = default;

void AIToolWorkbenchViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupViews();
}

void AIToolWorkbenchViewController::setupViews() {
    setTitle(tool_.name);
    ui::View& root = *view();
    root.setBackgroundColor(ui::Color::systemBackground());

    auto scrollView = std::make_shared<ui::ScrollView>();
    scrollView->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(scrollView);
    inputTextView->setAccessibilityIdentifier("aiWorkbench.input");
    outputTextView->setAccessibilityIdentifier("aiWorkbench.output");
    // The two boxes have fixed heights, so with gaps and margins the column is 16 + 150 + 16 + 200
    // + 16 = 398 points high. It scrolls when less than that is left above the button.
    auto stack = AIToolForm::makeStack({inputTextView, outputTextView}, 16);
    fillScrollColumn(*scrollView, *stack, {.top = 16, .left = 16, .bottom = 16, .right = 16});

    generateButton->setTranslatesAutoresizingMaskIntoConstraints(false);
    generateButton->addTarget(
        weak_from_this(), [this](ui::Control&) { generate(); }, ui::ControlEvent::TouchUpInside);
    // The button is a sibling of the scroll view, not part of its column, so it stays in place
    // while the boxes scroll.
    root.addSubview(generateButton);
    loadingIndicator->setHidesWhenStopped(true);
    loadingIndicator->setTranslatesAutoresizingMaskIntoConstraints(false);
    // Added last, so that it is drawn over the scroll view and the button.
    root.addSubview(loadingIndicator);

    // The button rests on the keyboard while it shows, so that a tool can be run with it up.
    auto buttonBottom =
        generateButton->bottomAnchor().constraintEqualTo(root.safeAreaLayoutGuide().bottomAnchor(), -20);
    // The scroll view ends 16 points above the button, and the button's own place hangs on
    // buttonBottom. Moving that one constraint therefore lifts the button and shortens the scroll
    // view together. The views have to be in the root before this, since the constraints run
    // between them.
    ui::LayoutConstraint::activate({
        scrollView->topAnchor().constraintEqualTo(root.safeAreaLayoutGuide().topAnchor()),
        scrollView->leadingAnchor().constraintEqualTo(root.leadingAnchor()),
        scrollView->trailingAnchor().constraintEqualTo(root.trailingAnchor()),
        scrollView->bottomAnchor().constraintEqualTo(generateButton->topAnchor(), -16),
        inputTextView->heightAnchor().constraintEqualToConstant(150),
        outputTextView->heightAnchor().constraintEqualToConstant(200),
        generateButton->leadingAnchor().constraintEqualTo(root.leadingAnchor(), 20),
        generateButton->trailingAnchor().constraintEqualTo(root.trailingAnchor(), -20),
        buttonBottom,
        loadingIndicator->centerXAnchor().constraintEqualTo(root.centerXAnchor()),
        loadingIndicator->centerYAnchor().constraintEqualTo(root.centerYAnchor()),
    });
    // Takes the same constraint that was activated above, which is why it was kept in a variable.
    KeyboardAvoidance::keepAbove(*this, buttonBottom);
}

// Only empty text counts as none: spaces and line breaks are sent as typed.
void AIToolWorkbenchViewController::generate() {
    const std::string input = inputTextView->text();
    // Returns before the indicator starts and the button is disabled, as no reply would come to
    // reset them.
    if (input.empty()) return;
    loadingIndicator->startAnimating();
    // Keeps a second request from starting before the first is answered, so replies cannot
    // overtake one another. The previous output stays on show meanwhile.
    generateButton->setEnabled(false);
    NetworkService::request<AIToolWorkbench::AIGenerateResponse>(
        AIToolWorkbench::generatePath, "POST", Params{{"tool_id", tool_.id}, {"input", input}},
        AIToolWorkbench::readAIGenerateResponse,
        whileAlive(*this, [this](Result<AIToolWorkbench::AIGenerateResponse> result) {
            // These two lines come before the result is examined, so a failed request also leaves
            // the button ready for another try. The handler uses the screen's members, hence the
            // whileAlive guard for a reply that arrives after the screen has gone.
            loadingIndicator->stopAnimating();
            generateButton->setEnabled(true);
            // Either outcome replaces the whole text of the box: the output on success, otherwise
            // "生成失败: " followed by the words for the error.
            outputTextView->setText(result ? result->output : messageAfter("生成失败: ", result.error()));
        }));
}
