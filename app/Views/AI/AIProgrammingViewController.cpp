/*
 * Asks the back end for code in a chosen language and shows it as plain text in a fixed-width box.
 * Control runs from the button to generate and from there to the reply, which restores the button
 * and then either fills the result or shows the error toast. A language change drops the pending
 * reply, so code in the language picked before does not turn up under the new choice. Earlier code
 * stays visible until a new result replaces it.
 */
#include "Views/AI/AIProgrammingViewController.h"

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

constexpr const char* programmingPath = "/ai/programming";
constexpr const char* programmingHint = "描述你想要实现的功能...";
constexpr const char* generateCodeTitle = "生成代码";
constexpr const char* generatingCodeTitle = "生成中...";
// Matched by position: JavaScript at index 2 is sent as javascript. A new language needs an entry
// at the same place in both lists.
const std::vector<std::string> programmingLanguageTitles = {"Swift", "Python", "JavaScript", "Go"};
const std::vector<std::string> programmingLanguageValues = {"swift", "python", "javascript", "go"};

// Both fields must be there; only the code is shown.
struct ProgrammingResponse {
    std::string code;
    std::string language;
};

// A reply with code but no language is still an error, and its code is not shown. The language
// that comes back is not compared with the one asked for.
Decoded<ProgrammingResponse> readProgrammingResponse(JsonObjectReader& r) {
    ProgrammingResponse response;
    r.required("code", response.code);
    r.required("language", response.language);
    return r.finish(std::move(response));
}

} // namespace

// The result box has a monospaced font so that indentation and columns in the code line up.
AIProgrammingViewController::AIProgrammingViewController()
    : languageSegmented(AssistantForm::makeOptions(programmingLanguageTitles)),
      promptTextView(makeTextBox(ui::Font::systemFont(14), 12, true)),
      generateButton(AssistantForm::makeActionButton(generateCodeTitle, 10)),
      resultTextView(makeTextBox(ui::Font::monospacedSystemFont(14), 12, false)),
      promptHint(std::make_shared<AssistantForm::InTextHint>(programmingHint)) {}

AIProgrammingViewController::~AIProgrammingViewController() = default;

void AIProgrammingViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupViews();
}

void AIProgrammingViewController::setupViews() {
    setTitle("AI 编程");
    ui::View& root = *view();
    root.setBackgroundColor(ui::Color::systemBackground());

    promptHint->install(*promptTextView, promptHint);
    generateButton->addTarget(
        weak_from_this(), [this](ui::Control&) { generate(); }, ui::ControlEvent::TouchUpInside);
    // The dropped reply can no longer reset the button, so both its state and its title are put
    // back here; otherwise it would stay disabled under "生成中...".
    answer.dropOnChange(*this, {languageSegmented}, [this] {
        generateButton->setEnabled(true);
        generateButton->setTitle(generateCodeTitle);
    });

    auto column = AssistantForm::makeColumn({languageSegmented, promptTextView, generateButton, resultTextView}, 12);
    AssistantForm::pinColumn(root, *column, false);
    ui::LayoutConstraint::activate({
        promptTextView->heightAnchor().constraintEqualToConstant(100),
        generateButton->heightAnchor().constraintEqualToConstant(50),
        resultTextView->heightAnchor().constraintEqualToConstant(250),
    });
}

void AIProgrammingViewController::generate() {
    const std::string prompt = promptTextView->text();
    const std::optional<std::string> language =
        AssistantForm::selectedValue(*languageSegmented, programmingLanguageValues);
    // Returns before the button changes. The hint object judges the input, so a prompt it regards
    // as empty is not sent.
    if (promptHint->isEmptyInput(prompt) || !language) return;
    generateButton->setEnabled(false);
    generateButton->setTitle(generatingCodeTitle);

    NetworkService::request<ProgrammingResponse>(
        programmingPath, "POST", Params{{"prompt", prompt}, {"language", *language}}, readProgrammingResponse,
        whileAlive(*this, answer.begin([this](const Result<ProgrammingResponse>& result) {
            // Both outcomes need the button back, so this precedes the error check; after a
            // failure the prompt is still in place for another try.
            generateButton->setEnabled(true);
            generateButton->setTitle(generateCodeTitle);
            if (!result) {
                Toast::showError(result.error().localizedDescription(), *view());
                return;
            }
            resultTextView->setText(result->code);
        })));
}
