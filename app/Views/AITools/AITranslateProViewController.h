#pragma once

#include <memory>

#include "Views/Common/FormAnswer.h"
#include "platform/ui/controllers/ViewController.h"

namespace ui {
class Button;
class SegmentedControl;
class TextView;
} // namespace ui

// "AI 翻译官": a text translated among five languages in a chosen register (普通, 正式, 商务),
// Chinese into English at first. The swap button exchanges the languages and the texts and leaves
// the register alone; a translation on its way then is dropped.
class AITranslateProViewController : public ui::ViewController {
public:
    AITranslateProViewController();
    ~AITranslateProViewController() override;

    void viewDidLoad() override;

private:
    void setupViews();
    void translate();
    void swapLanguages();
    void showBusy(bool busy);

    std::shared_ptr<ui::SegmentedControl> sourceLangSegmented;
    std::shared_ptr<ui::SegmentedControl> targetLangSegmented;
    std::shared_ptr<ui::TextView> sourceTextView;
    std::shared_ptr<ui::TextView> targetTextView;
    std::shared_ptr<ui::Button> translateButton;
    std::shared_ptr<ui::Button> swapButton;
    std::shared_ptr<ui::SegmentedControl> formalitySegmented;
    // Only the answer to the latest request, sent after the latest swap or change of a language, is
    // shown: a new request supersedes the one out, and a swap or a change drops it.
    FormAnswer answer;
};
