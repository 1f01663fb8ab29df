/*
 * Takes a photo from the picker, encodes it in the background, posts it and lists the emotions the
 * back end found in it. Control runs from pickImage through the picker's delegate call to
 * analyzeEmotion, whose callback fills the result area. Two pieces of state keep overlapping work
 * apart: isPreparingPhoto lets one photo be encoded at a time, and shownPhoto ties each answer to
 * the photo it was asked about. The result area is always emptied through clearResult before new
 * rows go in.
 */
#include "Views/AI/AIEmotionRecognitionViewController.h"

#include <cctype>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Models/Coding/Coding.h"
#include "Models/WholePercent.h"
#include "Services/NetworkService.h"
#include "Views/AI/AssistantForm.h"
#include "Views/Common/LoadingView.h"
#include "Views/Common/PictureWork.h"
#include "Views/Common/Toast.h"
#include "Views/Common/WhileAlive.h"
#include "platform/core/Base64.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/StackView.h"
#include "platform/ui/lists/ScrollView.h"

namespace {

constexpr const char* emotionPath = "/ai/emotion/recognize";
constexpr double photoJpegQuality = 0.8;

struct EmotionProbability {
    std::string name;
    double probability = 0;
};

Decoded<EmotionProbability> readEmotionProbability(JsonObjectReader& r) {
    EmotionProbability entry;
    r.required("name", entry.name);
    r.required("probability", entry.probability);
    return r.finish(std::move(entry));
}

struct EmotionResponse {
    std::string primaryEmotion;
    double confidence = 0;
    std::vector<EmotionProbability> emotions;
};

Decoded<EmotionResponse> readEmotionResponse(JsonObjectReader& r) {
    EmotionResponse response;
    r.required("primaryEmotion", response.primaryEmotion);
    r.required("confidence", response.confidence);
    r.required("emotions", response.emotions, readEmotionProbability);
    return r.finish(std::move(response));
}

} // namespace

namespace AIEmotionRecognition {

// Looks up a lower-case copy but returns the name itself when nothing matches, so its spelling
// survives: "Happy" is looked up as "happy" and gives "开心", while "Bored" has no entry and comes
// back as "Bored".
std::string emotionText(const std::string& name) {
    // Keys must be written in lower case, because the lookup key is lowered first and a key such
    // as "Happy" would never be found. Noun and adjective forms have entries of their own, as with
    // "anger" and "angry".
    static const std::map<std::string, std::string, std::less<>> chinese{
        {"anger", "愤怒"},     {"angry", "愤怒"},     {"calm", "平静"},      {"confused", "困惑"}, {"contempt", "轻蔑"},
        {"disgust", "厌恶"},   {"disgusted", "厌恶"}, {"excited", "兴奋"},   {"fear", "恐惧"},     {"fearful", "恐惧"},
        {"happiness", "开心"}, {"happy", "开心"},     {"neutral", "中性"},   {"sad", "悲伤"},      {"sadness", "悲伤"},
        {"scared", "恐惧"},    {"surprise", "惊讶"},  {"surprised", "惊讶"},
    };
    std::string key;
    // The cast to unsigned char is needed because std::tolower is undefined for negative values
    // other than EOF, and the bytes of non-ASCII text can be negative as plain char.
    for (const char c : name) key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const auto found = chinese.find(key);
    return found == chinese.end() ? name : found->second;
}

} // namespace AIEmotionRecognition

AIEmotionRecognitionViewController::AIEmotionRecognitionViewController()
    : scrollView(std::make_shared<ui::ScrollView>()),
      imagePickerButton(AssistantForm::makeActionButton("选择/拍摄图片", 10)),
      resultImageView(std::make_shared<ui::ImageView>()),
      resultLabel(std::make_shared<ui::Label>()),
      confidenceLabel(std::make_shared<ui::Label>()),
      emotionsStack(AssistantForm::makeColumn({}, 8)) {}

AIEmotionRecognitionViewController::~AIEmotionRecognitionViewController() = default;

void AIEmotionRecognitionViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupViews();
}

void AIEmotionRecognitionViewController::setupViews() {
    setTitle("AI 表情识别");
    ui::View& root = *view();
    root.setBackgroundColor(ui::Color::systemBackground());

    imagePickerButton->addTarget(
        weak_from_this(), [this](ui::Control&) { pickImage(); }, ui::ControlEvent::TouchUpInside);
    resultImageView->setContentMode(ui::ContentMode::ScaleAspectFit);
    resultImageView->setBackgroundColor(ui::Color::systemGray5());
    resultImageView->layer().setCornerRadius(12);
    resultImageView->setClipsToBounds(true);
    resultLabel->setFont(ui::Font::boldSystemFont(20));
    resultLabel->setTextAlignment(ui::TextAlignment::Center);
    confidenceLabel->setFont(ui::Font::systemFont(14));
    confidenceLabel->setTextColor(ui::Color::secondaryLabel());
    confidenceLabel->setTextAlignment(ui::TextAlignment::Center);

    auto column = AssistantForm::makeColumn(
        {imagePickerButton, resultImageView, resultLabel, confidenceLabel, emotionsStack}, 16);
    AssistantForm::pinScrollingColumn(root, *scrollView, *column);
    ui::LayoutConstraint::activate({
        imagePickerButton->heightAnchor().constraintEqualToConstant(50),
        resultImageView->heightAnchor().constraintEqualToConstant(250),
    });
}

void AIEmotionRecognitionViewController::pickImage() {
    // While a photo is being encoded no second picker opens; the flag falls again in the
    // completion below.
    if (isPreparingPhoto) return;
    auto picker = std::make_shared<ui::ImagePickerController>();
    picker->setSourceType(ui::ImagePickerSourceType::PhotoLibrary);
    // The picker wants the delegate interface, which is a base of this class, so the shared
    // pointer is first cast to the class itself. This needs the screen to be owned by a
    // shared_ptr.
    picker->setDelegate(std::static_pointer_cast<AIEmotionRecognitionViewController>(shared_from_this()));
    present(picker, true);
}

void AIEmotionRecognitionViewController::didFinishPickingMediaWithInfo(ui::ImagePickerController& picker,
                                                                       const ui::ImagePickerInfo& info) {
    // Comes before the checks, so that the picker closes even when it brought no image.
    picker.dismiss(true);
    if (!info.originalImage || isPreparingPhoto) return;
    // A camera-sized photo takes longer than a frame to encode: it is encoded off the main queue
    // under the overlay, and shown and sent once it is ready.
    isPreparingPhoto = true;
    // Both this function and the completion hold the overlay, which keeps it alive until the
    // completion hides it.
    auto overlay = std::make_shared<LoadingView>(*view());
    overlay->show();
    // The first function does the slow work and holds only the image, not the screen; labels,
    // counters and views are left to the second. The image is captured by value because info is
    // only a reference to the caller's data.
    PictureWork::run(
        weak_from_this(),
        [image = info.originalImage] {
            const std::vector<std::uint8_t> jpeg = image->jpegData(photoJpegQuality);
            // Base64 makes four characters of every three bytes, so a JPEG of 3,000,000 bytes is
            // sent as 4,000,000 characters. No bytes give an empty string, which the completion
            // takes as a photo that could not be read.
            return core::Base64::encode(std::string_view(reinterpret_cast<const char*>(jpeg.data()), jpeg.size()));
        },
        [this, image = info.originalImage, overlay](std::string encoded) {
            overlay->hide();
            isPreparingPhoto = false;
            resultImageView->setImage(image);
            // Counted even when the encoding failed, and before analyzeEmotion takes its copy. Say
            // photo 1 is still awaiting its answer when an unreadable photo makes the count 2: the
            // answer carries 1, no longer matches and is dropped.
            ++shownPhoto;
            // The result of the photo before is not this one's.
            if (encoded.empty()) {
                clearResult("");
                Toast::showError("无法读取该图片", *view());
                return;
            }
            clearResult("识别中...");
            analyzeEmotion(encoded);
        });
}

void AIEmotionRecognitionViewController::analyzeEmotion(const std::string& encoded) {
    // Copied now, so that the callback can compare the count at the time of asking with the count
    // when the answer arrives.
    const uint64_t photo = shownPhoto;

    NetworkService::request<EmotionResponse>(emotionPath, "POST", Params{{"image", encoded}}, readEmotionResponse,
                                             whileAlive(*this, [this, photo](const Result<EmotionResponse>& result) {
                                                 // Stands before the failure check, so that an old
                                                 // photo's error neither wipes the newer photo's
                                                 // result nor shows a toast.
                                                 if (photo != shownPhoto) return;
                                                 if (!result) {
                                                     clearResult("识别失败");
                                                     Toast::showError(result.error().localizedDescription(), *view());
                                                     return;
                                                 }
                                                 // Sets the primary emotion and takes away what stood
                                                 // below it, so it must run before the confidence and
                                                 // the rows are filled in.
                                                 clearResult(AIEmotionRecognition::emotionText(result->primaryEmotion));
                                                 confidenceLabel->setText(
                                                     "置信度: " + WholePercent::text(result->confidence) + "%");
                                                 for (const EmotionProbability& emotion : result->emotions) {
                                                     auto row = std::make_shared<ui::Label>();
                                                     row->setText(AIEmotionRecognition::emotionText(emotion.name) +
                                                                  ": " + WholePercent::text(emotion.probability) + "%");
                                                     row->setFont(ui::Font::systemFont(14));
                                                     emotionsStack->addArrangedSubview(row);
                                                 }
                                             }));
}

void AIEmotionRecognitionViewController::clearResult(const std::string& status) {
    resultLabel->setText(status);
    confidenceLabel->setText("");
    // Walks a copy of the list, because removing a row changes the stack's own list during the
    // loop. The copy's pointers also keep each row alive until it has left its superview.
    for (const std::shared_ptr<ui::View>& row : std::vector(emotionsStack->arrangedSubviews())) {
        emotionsStack->removeArrangedSubview(*row);
        row->removeFromSuperview();
    }
}
