#pragma once

#include <memory>

#include "platform/ui/controllers/ViewController.h"
#include "Views/Common/FormAnswer.h"

namespace ui {
class Button;
class SegmentedControl;
class TextView;
} // namespace ui

// "AI 翻译" with detection: the source language may be left to the back end ("自动", chosen when
// the screen opens), the target is one of five languages, each above its own text.
class AITranslationViewController : public ui::ViewController {
public:
    AITranslationViewController();
    ~AITranslationViewController() override;

    void viewDidLoad() override;

private:
    void setupViews();
    void translate();

    std::shared_ptr<ui::TextView> sourceTextView;
    std::shared_ptr<ui::TextView> targetTextView;
    std::shared_ptr<ui::SegmentedControl> sourceLangSegmented;
    std::shared_ptr<ui::SegmentedControl> targetLangSegmented;
    std::shared_ptr<ui::Button> translateButton;
    // The answer to the ask on its way, dropped when an option it was asked with changes.
    FormAnswer answer;
};
