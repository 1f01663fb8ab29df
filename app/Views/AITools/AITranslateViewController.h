#pragma once

#include <memory>

#include "Views/Common/FormAnswer.h"
#include "platform/ui/controllers/ViewController.h"

namespace ui {
class Button;
class SegmentedControl;
class TextView;
} // namespace ui

// "AI 翻译": a text translated between Chinese, English and Japanese, Chinese into English at
// first. The swap button exchanges the two languages and the two texts at any time; a translation
// on its way then is dropped.
class AITranslateViewController : public ui::ViewController {
public:
    AITranslateViewController();
    ~AITranslateViewController() override;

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
    // Only the answer to the latest request, sent after the latest swap or change of a language, is
    // shown: a new request supersedes the one out, and a swap or a change drops it.
    FormAnswer answer;
};
