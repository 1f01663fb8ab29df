/*
 * Runs a translation form: the user picks two languages and a tone, types a text and reads the
 * answer in a second box. The controls are built in the constructor, then wired and laid out once
 * the view has loaded. A tap on the button reads the whole form, posts it and hands the reply to a
 * handler that fills the output box or shows an error toast. The member answer ties that reply to
 * the form as it was sent, so changing a row or swapping the languages abandons it.
 */
#include "Views/AITools/AITranslateProViewController.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Services/NetworkService.h"
#include "Views/AITools/AIToolForm.h"
#include "Views/AITools/LanguageSwap.h"
#include "Views/Common/Toast.h"
#include "Views/Common/WhileAlive.h"
#include "Views/Common/TextBox.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/controls/TextView.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/StackView.h"

namespace {

constexpr const char* translateProPath = "/ai/translate-pro";
constexpr const char* translateProIdleTitle = "专业翻译";
constexpr const char* translateProBusyTitle = "翻译中...";
// The codes sent to the back end, in the same order as proLanguageTitles. The two lists must
// change together: position 1 is shown as "英文" and sent as "en".
constexpr const char* proLanguageCodes[] = {"zh", "en", "ja", "ko", "fr"};
// In the order of the titles given to formalitySegmented in the constructor: "普通" stands for
// "normal", "正式" for "formal", "商务" for "business".
constexpr const char* formalityValues[] = {"normal", "formal", "business"};
// Chinese into English, so that the first tap translates at all.
constexpr int proDefaultTarget = 1;

const std::vector<std::string>& proLanguageTitles() {
    static const std::vector<std::string> titles{"中文", "英文", "日文", "韩文", "法文"};
    return titles;
}

// The translation, and other wordings the screen has no place for (read, so that a malformed
// list fails the reply).
struct TranslateProResponse {
    std::string translatedText;
    std::optional<std::vector<std::string>> alternatives;
};

// A reply without the translation fails as a whole, while one without alternatives is still
// accepted.
Decoded<TranslateProResponse> readTranslateProResponse(JsonObjectReader& r) {
    TranslateProResponse reply;
    r.required("translatedText", reply.translatedText);
    r.optional("alternatives", reply.alternatives);
    return r.finish(std::move(reply));
}

} // namespace

AITranslateProViewController::AITranslateProViewController()
    : sourceLangSegmented(AIToolForm::makeOptionRow(proLanguageTitles())),
      targetLangSegmented(AIToolForm::makeOptionRow(proLanguageTitles(), proDefaultTarget)),
      sourceTextView(makeTextBox(ui::Font::systemFont(16), 12, true)),
      targetTextView(makeTextBox(ui::Font::systemFont(16), 12, false)),
      translateButton(AIToolForm::makeActionButton(translateProIdleTitle)),
      swapButton(std::make_shared<ui::Button>(ui::ButtonType::System)),
      formalitySegmented(AIToolForm::makeOptionRow({"普通", "正式", "商务"})) {}

AITranslateProViewController::~AITranslateProViewController() = default;

void AITranslateProViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupViews();
}

void AITranslateProViewController::setupViews() {
    setTitle("AI 翻译官");
    view()->setBackgroundColor(ui::Color::systemBackground());

    swapButton->setImage(ui::Image::systemName("arrow.left.arrow.right"));
    swapButton->setAccessibilityIdentifier("aiTranslatePro.swap");
    sourceTextView->setAccessibilityIdentifier("aiTranslatePro.source");
    targetTextView->setAccessibilityIdentifier("aiTranslatePro.target");
    // The target is passed as a weak pointer, so the button, which this controller owns, does not
    // own the controller in return.
    swapButton->addTarget(
        weak_from_this(), [this](ui::Control&) { swapLanguages(); }, ui::ControlEvent::TouchUpInside);
    translateButton->addTarget(
        weak_from_this(), [this](ui::Control&) { translate(); }, ui::ControlEvent::TouchUpInside);
    // A new choice in any of the three rows makes the pending answer out of date. Its handler
    // would have restored the button, so the callback does that instead.
    answer.dropOnChange(*this, {sourceLangSegmented, targetLangSegmented, formalitySegmented},
                        [this] { showBusy(false); });

    // Five languages a side need the whole width to stay legible; each row says which side it is.
    auto languageRow =
        LanguageSwap::makeColumn(sourceLangSegmented, swapButton, targetLangSegmented, "源语言", "目标语言");
    auto stack =
        AIToolForm::makeStack({languageRow, formalitySegmented, sourceTextView, targetTextView, translateButton}, 12);
    // Taller than the plain translator: it scrolls, and makes room for the keyboard.
    AIToolForm::placeInScrollView(*this, stack);
    ui::LayoutConstraint::activate({
        sourceTextView->heightAnchor().constraintEqualToConstant(120),
        targetTextView->heightAnchor().constraintEqualToConstant(120),
    });
}

void AITranslateProViewController::translate() {
    const std::string text = sourceTextView->text();
    const auto source = AIToolForm::wireValue(*sourceLangSegmented, proLanguageCodes);
    const auto target = AIToolForm::wireValue(*targetLangSegmented, proLanguageCodes);
    const auto formality = AIToolForm::wireValue(*formalitySegmented, formalityValues);
    // Leaving here, before the button turns busy, matters: no request follows, so no reply would
    // enable it again. Only a text of zero length is stopped; one made of spaces is sent.
    if (text.empty() || !source || !target || !formality) return;
    showBusy(true);
    NetworkService::request<TranslateProResponse>(
        translateProPath, "POST",
        Params{{"text", text}, {"source_lang", *source}, {"target_lang", *target}, {"formality", *formality}},
        readTranslateProResponse, whileAlive(*this, answer.begin([this](Result<TranslateProResponse> result) {
            // Done before the result is looked at, so that success and failure both give the
            // button back.
            showBusy(false);
            if (!result) {
                // The output box is left untouched on failure, so an earlier translation stays
                // readable.
                Toast::showError(result.error().localizedDescription(), *view());
                return;
            }
            targetTextView->setText(result->translatedText);
        })));
}

// Disabling the button while a request is out keeps a second tap from sending the same form again.
void AITranslateProViewController::showBusy(bool busy) {
    translateButton->setEnabled(!busy);
    translateButton->setTitle(busy ? translateProBusyTitle : translateProIdleTitle);
}

// The answer on its way belongs to the text before the swap, which the output box no longer
// holds: it is dropped, and the user's own text stays where the swap put it.
void AITranslateProViewController::swapLanguages() {
    answer.drop();
    LanguageSwap::swap(*sourceLangSegmented, *targetLangSegmented, *sourceTextView, *targetTextView);
}
