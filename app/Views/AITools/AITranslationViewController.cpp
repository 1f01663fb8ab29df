/*
 * Translates a typed text, leaving the source language to be detected if the user wishes, and
 * shows the reply in a second box. setupViews() connects the button to translate(), which turns it
 * off, sends the text with the two language codes and turns it on again when the reply is handled.
 * The FormAnswer ties a reply to the options it was asked with, so changing either language row
 * while a request is out discards that reply.
 */
#include "Views/AITools/AITranslationViewController.h"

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

constexpr const char* translationPath = "/ai/translate";
// Detection exists only as a source, French only as a target.
constexpr const char* detectSourceCodes[] = {"auto", "zh", "en", "ja", "ko"};
// The two lists are out of step by one, so an index means nothing without its list: option 3 is ja
// as a source but ko as a target. Each list must keep the order of its own row's labels in the
// constructor.
constexpr const char* detectTargetCodes[] = {"zh", "en", "ja", "ko", "fr"};

struct TranslationResponse {
    std::string translatedText;
};

Decoded<TranslationResponse> readTranslationResponse(JsonObjectReader& r) {
    TranslationResponse reply;
    r.required("translatedText", reply.translatedText);
    return r.finish(std::move(reply));
}

} // namespace

AITranslationViewController::AITranslationViewController()
    : sourceTextView(makeTextBox(ui::Font::systemFont(15), 8, true)),
      targetTextView(makeTextBox(ui::Font::systemFont(15), 8, false)),
      sourceLangSegmented(AIToolForm::makeOptionRow({"自动", "中文", "英文", "日文", "韩文"})),
      targetLangSegmented(AIToolForm::makeOptionRow({"中文", "英文", "日文", "韩文", "法文"})),
      translateButton(AIToolForm::makeActionButton("翻译")) {}

AITranslationViewController::~AITranslationViewController() = default;

void AITranslationViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupViews();
}

void AITranslationViewController::setupViews() {
    setTitle("AI 翻译");
    view()->setBackgroundColor(ui::Color::systemBackground());
    sourceTextView->setAccessibilityIdentifier("aiTranslation.source");
    targetTextView->setAccessibilityIdentifier("aiTranslation.target");
    translateButton->addTarget(
        weak_from_this(), [this](ui::Control&) { translate(); }, ui::ControlEvent::TouchUpInside);
    // The handler in translate() is what normally turns the button on again; when a change of
    // option drops the answer, this callback does it instead.
    answer.dropOnChange(*this, {sourceLangSegmented, targetLangSegmented},
                        [this] { translateButton->setEnabled(true); });

    auto stack = AIToolForm::makeStack(
        {sourceLangSegmented, sourceTextView, targetLangSegmented, targetTextView, translateButton}, 12);
    AIToolForm::placeInScrollView(*this, stack);
    ui::LayoutConstraint::activate({
        sourceTextView->heightAnchor().constraintEqualToConstant(120),
        targetTextView->heightAnchor().constraintEqualToConstant(120),
    });
}

void AITranslationViewController::translate() {
    const std::string text = sourceTextView->text();
    const auto source = AIToolForm::wireValue(*sourceLangSegmented, detectSourceCodes);
    const auto target = AIToolForm::wireValue(*targetLangSegmented, detectTargetCodes);
    // Tested before the button goes off, since a return after that would leave it off with no
    // reply to turn it on.
    if (text.empty() || !source || !target) return;
    translateButton->setEnabled(false);
    NetworkService::request<TranslationResponse>(
        translationPath, "POST", Params{{"text", text}, {"source_lang", *source}, {"target_lang", *target}},
        readTranslationResponse, whileAlive(*this, answer.begin([this](Result<TranslationResponse> result) {
            translateButton->setEnabled(true);
            if (!result) {
                Toast::showError(result.error().localizedDescription(), *view());
                return;
            }
            // Reached on success alone: a failed request shows its error and leaves the previous
            // translation in the box.
            targetTextView->setText(result->translatedText);
        })));
}
