#pragma once

#include <memory>

#include "platform/ui/controllers/ViewController.h"

namespace ui {
class Button;
class SegmentedControl;
class TextView;
} // namespace ui

// "AI 翻译": a text translated between Chinese, English and Japanese. The swap button exchanges
// the two languages and the two texts, at any time, also while a translation is on its way.
class AITranslateViewController : public ui::ViewController {
public:
    AITranslateViewController();
    ~AITranslateViewController() override;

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
};
