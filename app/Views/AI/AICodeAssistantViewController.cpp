/*
 * Sends code or a request typed into a form to the back end and shows the text that comes back.
 * Loading the view builds the form and wires the button to execute, which reads the input and both
 * selectors, posts them and lets the reply fill the output box. The button's enabled state and the
 * FormAnswer have to move together: whatever ends or drops an ask must also release the button.
 */
#include "Views/AI/AICodeAssistantViewController.h"

#include <string>
#include <utility>
#include <vector>

#include "Models/Coding/Coding.h"
#include "Services/NetworkService.h"
#include "Views/AI/AssistantForm.h"
#include "Views/Common/KeyboardAvoidance.h"
#include "Views/Common/Toast.h"
#include "Views/Common/WhileAlive.h"
#include "Views/Common/TextBox.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/StackView.h"
#include "platform/ui/lists/ScrollView.h"

namespace {

constexpr const char* codeAssistPath = "/ai/code/assist";
// Titles and values pair by position: the control is built from the titles, while selectedValue
// gets only the control and the values. Change both lists alike, so that "Go", the fourth title,
// still sends "go".
const std::vector<std::string> assistantLanguageTitles = {"Swift", "Python", "JavaScript", "Go", "Java"};
const std::vector<std::string> assistantLanguageValues = {"swift", "python", "javascript", "go", "java"};
// Paired with the values below in the same way: "代码解释" stands second and goes out as "explain".
const std::vector<std::string> codeActionTitles = {"生成代码", "代码解释", "代码优化", "Bug 修复"};
const std::vector<std::string> codeActionValues = {"generate", "explain", "optimize", "fix"};

struct CodeAssistResponse {
    std::string result;
};

Decoded<CodeAssistResponse> readCodeAssistResponse(JsonObjectReader& r) {
    CodeAssistResponse response;
    r.required("result", response.result);
    return r.finish(std::move(response));
}

} // namespace

AICodeAssistantViewController::AICodeAssistantViewController()
    : scrollView(std::make_shared<ui::ScrollView>()),
      languageSegmented(AssistantForm::makeOptions(assistantLanguageTitles)),
      actionSegmented(AssistantForm::makeOptions(codeActionTitles)),
      inputTextView(makeTextBox(ui::Font::monospacedSystemFont(14), 8, true)),
      executeButton(AssistantForm::makeActionButton("执行", 10)),
      outputTextView(makeTextBox(ui::Font::monospacedSystemFont(14), 8, false)) {}

AICodeAssistantViewController::~AICodeAssistantViewController() = default;

void AICodeAssistantViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupViews();
}

void AICodeAssistantViewController::setupViews() {
    setTitle("AI 编程助手");
    ui::View& root = *view();
    root.setBackgroundColor(ui::Color::systemBackground());

    // "JavaScript" beside "Go" needs more room than an equal share of the row.
    languageSegmented->setApportionsSegmentWidthsByContent(true);
    executeButton->addTarget(
        weak_from_this(), [this](ui::Control&) { execute(); }, ui::ControlEvent::TouchUpInside);
    // A dropped answer no longer reaches the callback in execute, which would have enabled the
    // button, so the drop has to do it. Only the two selectors are watched; editing the code
    // leaves the ask running.
    answer.dropOnChange(*this, {languageSegmented, actionSegmented}, [this] { executeButton->setEnabled(true); });

    auto column = AssistantForm::makeColumn(
        {languageSegmented, actionSegmented, inputTextView, executeButton, outputTextView}, 12);
    AssistantForm::pinScrollingColumn(root, *scrollView, *column);
    ui::LayoutConstraint::activate({
        inputTextView->heightAnchor().constraintEqualToConstant(150),
        executeButton->heightAnchor().constraintEqualToConstant(44),
        outputTextView->heightAnchor().constraintEqualToConstant(200),
    });
    KeyboardAvoidance::insetContent(*this, scrollView);
}

void AICodeAssistantViewController::execute() {
    const std::string code = inputTextView->text();
    const std::optional<std::string> language =
        AssistantForm::selectedValue(*languageSegmented, assistantLanguageValues);
    const std::optional<std::string> action = AssistantForm::selectedValue(*actionSegmented, codeActionValues);
    // Without code, a language or an action nothing is sent and the button stays as it was. Only
    // the empty string counts as no code: a single space is sent.
    if (code.empty() || !language || !action) return;
    // Disabled before the request starts, so that the enabling in the callback comes last however
    // soon the answer arrives.
    executeButton->setEnabled(false);

    NetworkService::request<CodeAssistResponse>(
        codeAssistPath, "POST", Params{{"code", code}, {"language", *language}, {"action", *action}},
        readCodeAssistResponse, whileAlive(*this, answer.begin([this](const Result<CodeAssistResponse>& result) {
            // Ahead of the failure check, so that both outcomes release the button.
            executeButton->setEnabled(true);
            if (!result) {
                Toast::showError(result.error().localizedDescription(), *view());
                return;
            }
            outputTextView->setText(result->result);
        })));
}
