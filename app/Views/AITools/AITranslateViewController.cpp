/*
 * Sends the text in the source box to the translation endpoint and puts the reply in the target
 * box. The constructor makes the controls and viewDidLoad() has setupViews() wire and place them;
 * from then on taps drive everything. translate() reads the text and both languages, turns the
 * button busy and sends, and its reply handler ends the busy state before it shows a text or an
 * error. The FormAnswer is shared by translate(), swapLanguages() and the two language rows, and
 * decides whether a reply on its way still counts.
 */
#include "Views/AITools/AITranslateViewController.h"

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

constexpr const char* translatePath = "/ai/translate";
constexpr const char* translateIdleTitle = "翻译";
constexpr const char* translateBusyTitle = "翻译中...";
// Parallel to the labels given to both option rows in the constructor: 中文, 英文, 日文 stand at 0, 1, 2
// as zh, en, ja do here. A language added or moved in one list must be added or moved in the
// others, or the request names a different language from the one on screen.
constexpr const char* translateLanguageCodes[] = {"zh", "en", "ja"};
// Chinese into English, so that the first tap translates at all.
constexpr int translateDefaultTarget = 1;

struct TranslateResponse {
    std::string translatedText;
};

Decoded<TranslateResponse> readTranslateResponse(JsonObjectReader& r) {
    TranslateResponse reply;
    r.required("translatedText", reply.translatedText);
    return r.finish(std::move(reply));
}

} // namespace

AITranslateViewController::AITranslateViewController()
    : sourceLangSegmented(AIToolForm::makeOptionRow({"中文", "英文", "日文"})),
      targetLangSegmented(AIToolForm::makeOptionRow({"中文", "英文", "日文"}, translateDefaultTarget)),
      sourceTextView(makeTextBox(ui::Font::systemFont(16), 12, true)),
      targetTextView(makeTextBox(ui::Font::systemFont(16), 12, false)),
      translateButton(AIToolForm::makeActionButton(translateIdleTitle)),
      swapButton(std::make_shared<ui::Button>(ui::ButtonType::System)) {}

AITranslateViewController::~AITranslateViewController() = default;

void AITranslateViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupViews();
}

void AITranslateViewController::setupViews() {
    setTitle("AI 翻译");
    ui::View& root = *view();
    root.setBackgroundColor(ui::Color::systemBackground());

    swapButton->setImage(ui::Image::systemName("arrow.left.arrow.right"));
    swapButton->setAccessibilityIdentifier("aiTranslate.swap");
    sourceTextView->setAccessibilityIdentifier("aiTranslate.source");
    targetTextView->setAccessibilityIdentifier("aiTranslate.target");
    swapButton->addTarget(
        weak_from_this(), [this](ui::Control&) { swapLanguages(); }, ui::ControlEvent::TouchUpInside);
    translateButton->addTarget(
        weak_from_this(), [this](ui::Control&) { translate(); }, ui::ControlEvent::TouchUpInside);
    // A dropped answer does not reach the handler in translate() that frees the button, so the
    // callback given here frees it when a language changes during a request.
    answer.dropOnChange(*this, {sourceLangSegmented, targetLangSegmented}, [this] { showBusy(false); });

    auto languageRow = LanguageSwap::makeRow(sourceLangSegmented, swapButton, targetLangSegmented);
    auto stack = AIToolForm::makeStack({languageRow, sourceTextView, targetTextView, translateButton}, 12);
    AIToolForm::placeInView(root, *stack);
    ui::LayoutConstraint::activate({
        sourceTextView->heightAnchor().constraintEqualToConstant(120),
        targetTextView->heightAnchor().constraintEqualToConstant(120),
    });
}

void AITranslateViewController::translate() {
    const std::string text = sourceTextView->text();
    const auto source = AIToolForm::wireValue(*sourceLangSegmented, translateLanguageCodes);
    const auto target = AIToolForm::wireValue(*targetLangSegmented, translateLanguageCodes);
    // An empty text or a row that yields no code ends the tap here, before the button goes busy;
    // past this point the reply handler has to free it.
    if (text.empty() || !source || !target) return;
    showBusy(true);
    NetworkService::request<TranslateResponse>(
        translatePath, "POST", Params{{"text", text}, {"source_lang", *source}, {"target_lang", *target}},
        readTranslateResponse, whileAlive(*this, answer.begin([this](Result<TranslateResponse> result) {
            // First, ahead of the error branch, so that a failed request frees the button just as
            // a successful one does.
            showBusy(false);
            if (!result) {
                Toast::showError(result.error().localizedDescription(), *view());
                return;
            }
            targetTextView->setText(result->translatedText);
        })));
}

void AITranslateViewController::showBusy(bool busy) {
    translateButton->setEnabled(!busy);
    translateButton->setTitle(busy ? translateBusyTitle : translateIdleTitle);
}

// The answer on its way belongs to the text before the swap, which the output box no longer
// holds: it is dropped, and the user's own text stays where the swap put it.
void AITranslateViewController::swapLanguages() {
    answer.drop();
    // With 中文 to 英文 and the texts 你好 and Hello, the rows become 英文 to 中文 and the boxes Hello and
    // 你好.
    LanguageSwap::swap(*sourceLangSegmented, *targetLangSegmented, *sourceTextView, *targetTextView);
}
