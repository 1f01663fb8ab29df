#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/controllers/ImagePickerController.h"
#include "platform/ui/controllers/ViewController.h"

namespace ui {
class Button;
class ImageView;
class Label;
class ScrollView;
class StackView;
} // namespace ui

namespace AIEmotionRecognition {

// An emotion as the user reads it: the back end's English names ("happy", "Sad") in Chinese, any
// other name as it came.
std::string emotionText(const std::string& name);

} // namespace AIEmotionRecognition

// "AI 表情识别": a photo picked from the library is shown and sent as Base64 JPEG; the primary
// emotion (in Chinese), the confidence and one row per emotion of the answer show below it. A new
// photo takes the earlier result away at once (the result area says it is being read), an answer
// about a photo that is no longer shown is dropped, and a failure says so there and in the error
// toast.
class AIEmotionRecognitionViewController : public ui::ViewController, public ui::ImagePickerControllerDelegate {
public:
    AIEmotionRecognitionViewController();
    ~AIEmotionRecognitionViewController() override;

    void viewDidLoad() override;

    void didFinishPickingMediaWithInfo(ui::ImagePickerController& picker, const ui::ImagePickerInfo& info) override;

private:
    void setupViews();
    void pickImage();
    // Sends a photo given as Base64 JPEG.
    void analyzeEmotion(const std::string& encoded);
    // Empties the result area but for `status` in place of the primary emotion.
    void clearResult(const std::string& status);

    std::shared_ptr<ui::ScrollView> scrollView;
    std::shared_ptr<ui::Button> imagePickerButton;
    std::shared_ptr<ui::ImageView> resultImageView;
    std::shared_ptr<ui::Label> resultLabel;
    std::shared_ptr<ui::Label> confidenceLabel;
    std::shared_ptr<ui::StackView> emotionsStack;
    // Counts the photos shown: an answer counts only for the photo it was asked about.
    uint64_t shownPhoto = 0;
    // A picked photo is being encoded.
    bool isPreparingPhoto = false;
};
