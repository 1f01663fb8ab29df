#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/controllers/ViewController.h"
#include "Views/Common/FormAnswer.h"

namespace ui {
class ActivityIndicatorView;
class Button;
class GestureRecognizer;
class ImageView;
class ScrollView;
class SegmentedControl;
class TextView;
} // namespace ui

// "AI 画图": a prompt and one of five styles go to the back end; while it works the indicator spins
// and the picture area is empty, then the picture at the address it returns is downloaded and
// shown. A long press on the picture saves it to the photo album once ("已保存到相册"). Failures
// of the request and of the save show the error toast; an address or download that yields no
// picture ends silently.
class AIImageGenerateViewController : public ui::ViewController {
public:
    AIImageGenerateViewController();
    ~AIImageGenerateViewController() override;

    void viewDidLoad() override;

private:
    void setupViews();
    void generate();
    void showPicture(const std::string& address);
    void saveImage(ui::GestureRecognizer& recognizer);

    std::shared_ptr<ui::ScrollView> scrollView;
    std::shared_ptr<ui::TextView> promptTextView;
    std::shared_ptr<ui::SegmentedControl> styleSegmented;
    std::shared_ptr<ui::Button> generateButton;
    std::shared_ptr<ui::ImageView> resultImageView;
    std::shared_ptr<ui::ActivityIndicatorView> activityIndicator;
    // The answer to the ask on its way and then its picture, dropped when an option it was asked with
    // changes or a new ask supersedes it.
    FormAnswer answer;
};
