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

// "AI 润色": a text and a tone (professional, friendly, concise) go to the back end, and the text
// rewritten in that tone replaces the output. The button reads "润色中..." and ignores taps while
// the request runs; a failure shows the error toast and keeps the output.
class AIPolishViewController : public ui::ViewController {
public:
    AIPolishViewController();
    ~AIPolishViewController() override;

    void viewDidLoad() override;

private:
    void setupViews();
    void polish();

    std::shared_ptr<ui::SegmentedControl> toneSegmented;
    std::shared_ptr<ui::TextView> inputTextView;
    std::shared_ptr<ui::Button> polishButton;
    std::shared_ptr<ui::TextView> outputTextView;
    std::shared_ptr<AssistantForm::InTextHint> inputHint;
    // The answer to the ask on its way, dropped when an option it was asked with changes.
    FormAnswer answer;
};
