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

// "AI 摘要": an article pasted into the input and a wanted length (short, medium, detailed) go to
// the back end, and the summary it returns replaces the output. The button reads "生成中..." and
// ignores taps while the request runs; a failure shows the error toast and keeps the output.
class AISummaryViewController : public ui::ViewController {
public:
    AISummaryViewController();
    ~AISummaryViewController() override;

    void viewDidLoad() override;

private:
    void setupViews();
    void summarize();

    std::shared_ptr<ui::SegmentedControl> lengthSegmented;
    std::shared_ptr<ui::TextView> inputTextView;
    std::shared_ptr<ui::Button> summarizeButton;
    std::shared_ptr<ui::TextView> outputTextView;
    std::shared_ptr<AssistantForm::InTextHint> inputHint;
    // The answer to the ask on its way, dropped when an option it was asked with changes.
    FormAnswer answer;
};
