#pragma once

#include <memory>

#include "platform/ui/controllers/ViewController.h"

namespace ui {
class Button;
class SegmentedControl;
class TextView;
} // namespace ui

// "AI 翻译官": a text translated among five languages in a chosen register (普通, 正式, 商务).
// The swap button exchanges the languages and the texts and leaves the register alone.
class AITranslateProViewController : public ui::ViewController {
public:
    AITranslateProViewController();
    ~AITranslateProViewController() override;

    void viewDidLoad() override;

private:
    void setupViews();
    void translate();
    void swapLanguages();

    std::shared_ptr<ui::SegmentedControl> sourceLangSegmented;
    std::shared_ptr<ui::SegmentedControl> targetLangSegmented;
    std::shared_ptr<ui::TextView> sourceTextView;
    std::shared_ptr<ui::TextView> targetTextView;
    std::shared_ptr<ui::Button> translateButton;
    std::shared_ptr<ui::Button> swapButton;
    std::shared_ptr<ui::SegmentedControl> formalitySegmented;
};
