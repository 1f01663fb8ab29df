#pragma once

#include <memory>

#include "platform/ui/controllers/ViewController.h"
#include "Views/Common/FormAnswer.h"

namespace ui {
class Button;
class SegmentedControl;
class TextView;
} // namespace ui

// "AI 文本摘要": a pasted text summarised at one of three lengths (简短, 中等, 详细).
class AITextSummaryViewController : public ui::ViewController {
public:
    AITextSummaryViewController();
    ~AITextSummaryViewController() override;

    void viewDidLoad() override;

private:
    void setupViews();
    void summarize();

    std::shared_ptr<ui::TextView> inputTextView;
    std::shared_ptr<ui::SegmentedControl> lengthSegmented;
    std::shared_ptr<ui::Button> summaryButton;
    std::shared_ptr<ui::TextView> outputTextView;
    // The answer to the ask on its way, dropped when an option it was asked with changes.
    FormAnswer answer;
};
