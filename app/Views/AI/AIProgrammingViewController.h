#pragma once

#include <memory>

#include "platform/ui/controllers/ViewController.h"
#include "Views/Common/FormAnswer.h"

namespace ui {
class Button;
class SegmentedControl;
class TextView;
} // namespace ui

namespace AssistantForm {
class InTextHint;
}

// "AI 编程": a description of what a program should do and a language (Swift, Python, JavaScript,
// Go) go to the back end, and the code it returns replaces the result, in the monospaced system
// font. The button reads "生成中..." and ignores taps while the request runs; a failure shows the
// error toast and keeps the result.
class AIProgrammingViewController : public ui::ViewController {
public:
    AIProgrammingViewController();
    ~AIProgrammingViewController() override;

    void viewDidLoad() override;

private:
    void setupViews();
    void generate();

    std::shared_ptr<ui::SegmentedControl> languageSegmented;
    std::shared_ptr<ui::TextView> promptTextView;
    std::shared_ptr<ui::Button> generateButton;
    std::shared_ptr<ui::TextView> resultTextView;
    std::shared_ptr<AssistantForm::InTextHint> promptHint;
    // The answer to the ask on its way, dropped when an option it was asked with changes.
    FormAnswer answer;
};
