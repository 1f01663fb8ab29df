/*
 * Turns a prompt and a style into a picture in two steps: generate posts them and receives an
 * address, then showPicture downloads what lies there into the image view. Both steps go through
 * the same FormAnswer, so a newer ask or a change of style discards whichever step is still on its
 * way. The button is held only for the first step; its title and enabled state change together.
 */
#include "Views/AI/AIDrawingViewController.h"

#include <string>
#include <utility>
#include <vector>

#include "Models/Coding/Coding.h"
#include "Services/NetworkService.h"
#include "Views/AI/AssistantForm.h"
#include "Views/Common/Toast.h"
#include "Views/Common/WhileAlive.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/images/ImageFetcher.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/StackView.h"

namespace {

constexpr const char* drawingPath = "/ai-tools/image/generate";
constexpr const char* drawTitle = "生成图片";
constexpr const char* drawingTitle = "生成中...";
// Titles and values pair by position, so both lists must be changed alike: "油画" is the third title
// and is sent as "oil", the third value.
const std::vector<std::string> drawingStyleTitles = {"写实", "动漫", "油画", "水彩"};
const std::vector<std::string> drawingStyleValues = {"realistic", "anime", "oil", "watercolor"};

struct ImageResponse {
    std::string imageUrl;
};

Decoded<ImageResponse> readImageResponse(JsonObjectReader& r) {
    ImageResponse response;
    r.required("imageUrl", response.imageUrl);
    return r.finish(std::move(response));
}

} // namespace

AIDrawingViewController::AIDrawingViewController()
    : promptTextField(AssistantForm::makeTextField("描述你想生成的图片...")),
      styleSegmented(AssistantForm::makeOptions(drawingStyleTitles)),
      generateButton(AssistantForm::makeActionButton(drawTitle, 10)),
      imageView(std::make_shared<ui::ImageView>()) {}

AIDrawingViewController::~AIDrawingViewController() = default;

void AIDrawingViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupViews();
}

void AIDrawingViewController::setupViews() {
    setTitle("AI 绘画");
    ui::View& root = *view();
    root.setBackgroundColor(ui::Color::systemBackground());

    // The button is owned by this screen and gets only a weak pointer back, so the two do not keep
    // each other alive. That pointer is empty inside a constructor, which is why the wiring waits
    // until the view loads.
    generateButton->addTarget(
        weak_from_this(), [this](ui::Control&) { generate(); }, ui::ControlEvent::TouchUpInside);
    // Dropping the ask also drops the callback that would restore the button, so title and enabled
    // state are put back here. If only the download is left, the button is already restored and
    // setting it again changes nothing.
    answer.dropOnChange(*this, {styleSegmented}, [this] {
        generateButton->setEnabled(true);
        generateButton->setTitle(drawTitle);
    });
    imageView->setContentMode(ui::ContentMode::ScaleAspectFit);
    imageView->setBackgroundColor(ui::Color::systemGray5());
    imageView->layer().setCornerRadius(12);

    auto column = AssistantForm::makeColumn({promptTextField, styleSegmented, generateButton, imageView}, 12);
    AssistantForm::pinColumn(root, *column, false);
    ui::LayoutConstraint::activate({
        promptTextField->heightAnchor().constraintEqualToConstant(44),
        generateButton->heightAnchor().constraintEqualToConstant(50),
        imageView->heightAnchor().constraintEqualToConstant(300),
    });
}

void AIDrawingViewController::generate() {
    const std::string prompt = promptTextField->text();
    const std::optional<std::string> style = AssistantForm::selectedValue(*styleSegmented, drawingStyleValues);
    // Checked before the button changes: a return further down would leave it disabled with no
    // callback to restore it.
    if (prompt.empty() || !style) return;
    generateButton->setEnabled(false);
    generateButton->setTitle(drawingTitle);

    NetworkService::request<ImageResponse>(drawingPath, "POST", Params{{"prompt", prompt}, {"style", *style}},
                                           readImageResponse,
                                           whileAlive(*this, answer.begin([this](const Result<ImageResponse>& result) {
                                               // Restored before the outcome is looked at, so that
                                               // a failure too leaves the button ready for another
                                               // try. From here on a new ask can start while the
                                               // picture is still downloading.
                                               generateButton->setEnabled(true);
                                               generateButton->setTitle(drawTitle);
                                               if (!result) {
                                                   Toast::showError(result.error().localizedDescription(), *view());
                                                   return;
                                               }
                                               showPicture(result->imageUrl);
                                           })));
}

// Calling begin again puts the download in the place the finished request held. If a second ask
// starts while the first picture is still loading, that ask takes the place over, and the first
// picture, arriving late, is not shown over the newer one.
void AIDrawingViewController::showPicture(const std::string& address) {
    // A plain download (http and https only, no credentials); an address or bytes that give no
    // picture end without a word.
    ui::ImageFetcher::shared().fetch(address,
                                     whileAlive(*this, answer.begin([this](std::shared_ptr<ui::Image> picture) {
                                         // Leaves the earlier picture in place, since the image
                                         // view is touched only once there is a new one.
                                         if (!picture) return;
                                         imageView->setImage(std::move(picture));
                                     })));
}
