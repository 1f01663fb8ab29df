/*
 * Turns a prompt and a style into a picture in two later steps: the reply to generate hands an
 * address to showPicture, which downloads the picture into the image view. Both steps register
 * with the same answer, so a style change or a newer ask drops whichever one is pending. No field
 * keeps the picture itself: saveImage reads it back from the image view, so a cleared view also
 * leaves nothing to save.
 */
#include "Views/AI/AIImageGenerateViewController.h"

#include <utility>
#include <vector>

#include "Models/Coding/Coding.h"
#include "Services/NetworkService.h"
#include "Views/AI/AssistantForm.h"
#include "Views/Common/KeyboardAvoidance.h"
#include "Views/Common/Toast.h"
#include "Views/Common/WhileAlive.h"
#include "Views/Common/TextBox.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/images/ImageFetcher.h"
#include "platform/ui/input/LongPressGestureRecognizer.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/StackView.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/system/PhotoAlbum.h"

namespace {

constexpr const char* imageGeneratePath = "/ai-tools/image/generate";
// Titles and values are matched by position: 动漫 at index 1 is sent as anime. Add, remove or
// reorder entries in both lists together.
const std::vector<std::string> imageStyleTitles = {"写实", "动漫", "油画", "水彩", "像素"};
const std::vector<std::string> imageStyleValues = {"realistic", "anime", "oil_painting", "watercolor", "pixel"};

struct AIImageResponse {
    std::string imageUrl;
};

// A reply without imageUrl becomes an error result, so generate shows the toast and does not go on
// to showPicture.
Decoded<AIImageResponse> readAIImageResponse(JsonObjectReader& r) {
    AIImageResponse response;
    r.required("imageUrl", response.imageUrl);
    return r.finish(std::move(response));
}

} // namespace

// Controls are built here but wired in setupViews: weak_from_this() is still empty while the
// constructor runs, as no shared_ptr owns the screen yet.
AIImageGenerateViewController::AIImageGenerateViewController()
    : scrollView(std::make_shared<ui::ScrollView>()),
      promptTextView(makeTextBox(ui::Font::systemFont(14), 8, true)),
      styleSegmented(AssistantForm::makeOptions(imageStyleTitles)),
      generateButton(AssistantForm::makeActionButton("生成图片", 10)),
      resultImageView(std::make_shared<ui::ImageView>()),
      activityIndicator(std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::Large)) {}

AIImageGenerateViewController::~AIImageGenerateViewController() = default;

void AIImageGenerateViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupViews();
}

void AIImageGenerateViewController::setupViews() {
    setTitle("AI 画图");
    ui::View& root = *view();
    root.setBackgroundColor(ui::Color::systemBackground());

    generateButton->addTarget(
        weak_from_this(), [this](ui::Control&) { generate(); }, ui::ControlEvent::TouchUpInside);
    // A dropped reply no longer runs its own clean-up, so the spinner and the button are put back
    // here. The picture area stays empty until the next ask succeeds.
    answer.dropOnChange(*this, {styleSegmented}, [this] {
        activityIndicator->stopAnimating();
        generateButton->setEnabled(true);
    });
    resultImageView->setContentMode(ui::ContentMode::ScaleAspectFit);
    resultImageView->setBackgroundColor(ui::Color::systemGray5());
    resultImageView->layer().setCornerRadius(12);
    resultImageView->setClipsToBounds(true);
    resultImageView->setUserInteractionEnabled(true);
    // The image view lives in this screen's view, so the screen outlives every press on it.
    resultImageView->addGestureRecognizer(std::make_shared<ui::LongPressGestureRecognizer>(
        [this](ui::GestureRecognizer& recognizer) { saveImage(recognizer); }));
    activityIndicator->setHidesWhenStopped(true);

    auto column = AssistantForm::makeColumn(
        {promptTextView, styleSegmented, generateButton, resultImageView, activityIndicator}, 16);
    AssistantForm::pinScrollingColumn(root, *scrollView, *column);
    ui::LayoutConstraint::activate({
        promptTextView->heightAnchor().constraintEqualToConstant(100),
        generateButton->heightAnchor().constraintEqualToConstant(50),
        resultImageView->heightAnchor().constraintEqualToConstant(300),
    });
    KeyboardAvoidance::insetContent(*this, scrollView);
}

// An empty prompt or a missing style returns before anything on screen changes, so the last
// picture stays. Past that check the old picture goes at once, and a long press during the request
// finds nothing to save.
void AIImageGenerateViewController::generate() {
    const std::string prompt = promptTextView->text();
    const std::optional<std::string> style = AssistantForm::selectedValue(*styleSegmented, imageStyleValues);
    if (prompt.empty() || !style) return;
    activityIndicator->startAnimating();
    resultImageView->setImage(nullptr);
    generateButton->setEnabled(false);

    NetworkService::request<AIImageResponse>(
        imageGeneratePath, "POST", Params{{"prompt", prompt}, {"style", *style}}, readAIImageResponse,
        whileAlive(*this, answer.begin([this](const Result<AIImageResponse>& result) {
            // Done before the result is looked at, so a failed ask also leaves the button ready
            // for another try.
            activityIndicator->stopAnimating();
            generateButton->setEnabled(true);
            if (!result) {
                Toast::showError(result.error().localizedDescription(), *view());
                return;
            }
            showPicture(result->imageUrl);
        })));
}

// Called from within the reply, it begins a new answer for the download, so a style change at this
// stage still keeps an outdated picture off the screen. The button is already enabled by then, and
// a new ask may start while the download runs.
void AIImageGenerateViewController::showPicture(const std::string& address) {
    // A plain download (http and https only, no credentials); an address or bytes that give no
    // picture end without a word.
    ui::ImageFetcher::shared().fetch(address,
                                     whileAlive(*this, answer.begin([this](std::shared_ptr<ui::Image> picture) {
                                         if (!picture) return;
                                         resultImageView->setImage(std::move(picture));
                                     })));
}

void AIImageGenerateViewController::saveImage(ui::GestureRecognizer& recognizer) {
    // A press reports its start, its moves and its end: it saves once, when it is recognised.
    if (recognizer.state() != ui::GestureRecognizer::State::Began) return;
    std::shared_ptr<ui::Image> picture = resultImageView->image();
    // The area is empty before the first picture, during a request and after a failed one; a press
    // then does nothing.
    if (!picture) return;
    ui::PhotoAlbum::save(std::move(picture), whileAlive(*this, [this](const ui::PhotoAlbum::Result& saved) {
                             if (saved) Toast::showSuccess("已保存到相册", *view());
                             else Toast::showError(saved.error(), *view());
                         }));
}
