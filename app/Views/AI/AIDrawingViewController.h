#pragma once

#include <cstdint>
#include <memory>

#include "platform/ui/controllers/ViewController.h"
#include "Views/Common/FormAnswer.h"

namespace ui {
class Button;
class ImageView;
class SegmentedControl;
class TextField;
} // namespace ui

// "AI 绘画": a prompt and a style (realistic, anime, oil, watercolour) go to the back end, and the
// picture at the address it returns is downloaded and shown; the earlier picture stays until then.
// The button reads "生成中..." and ignores taps while the request runs; a failure shows the error
// toast; an address or download that yields no picture ends silently.
class AIDrawingViewController : public ui::ViewController {
public:
    AIDrawingViewController();
    ~AIDrawingViewController() override;

    void viewDidLoad() override;

private:
    void setupViews();
    void generate();
    void showPicture(const std::string& address);

    std::shared_ptr<ui::TextField> promptTextField;
    std::shared_ptr<ui::SegmentedControl> styleSegmented;
    std::shared_ptr<ui::Button> generateButton;
    std::shared_ptr<ui::ImageView> imageView;
    // The answer to the ask on its way and then its picture, dropped when an option it was asked with
    // changes or a new ask supersedes it.
    FormAnswer answer;
};
