#pragma once

#include <memory>

#include "platform/ui/controllers/ViewController.h"
#include "Views/Common/FormAnswer.h"

namespace ui {
class Button;
class ScrollView;
class SegmentedControl;
class TextView;
} // namespace ui

// "AI 编程助手": code or a request typed into the input, a language and an action (generate,
// explain, optimise, fix) go to the back end, and its answer replaces the output verbatim, both in
// the monospaced system font. The button ignores taps while the request runs; a failure shows the
// error toast and keeps the output.
class AICodeAssistantViewController : public ui::ViewController {
public:
    AICodeAssistantViewController();
    ~AICodeAssistantViewController() override;

    void viewDidLoad() override;

private:
    void setupViews();
    void execute();

    std::shared_ptr<ui::ScrollView> scrollView;
    std::shared_ptr<ui::SegmentedControl> languageSegmented;
    std::shared_ptr<ui::SegmentedControl> actionSegmented;
    std::shared_ptr<ui::TextView> inputTextView;
    std::shared_ptr<ui::Button> executeButton;
    std::shared_ptr<ui::TextView> outputTextView;
    // The answer to the ask on its way, dropped when an option it was asked with changes.
    FormAnswer answer;
};
