#pragma once

#include <memory>

#include "platform/ui/controllers/ViewController.h"

namespace ui {
class Button;
class Label;
class SegmentedControl;
class TextView;
} // namespace ui

// "AI 语音": two modes. "语音转文字" is a demonstration, and says so: nothing is recorded, its
// button ("语音识别演示") reads "演示中..." for two seconds, then a sample text shows. "文字转语音" sends the typed text for speech synthesis
// and says so with a toast when the back end has made it; the speech itself is not played.
class AIVoiceViewController : public ui::ViewController {
public:
    static constexpr double demonstrationSeconds = 2.0;

    AIVoiceViewController();
    ~AIVoiceViewController() override;

    void viewDidLoad() override;

private:
    void setupViews();
    void modeChanged();
    void recordTapped();
    void synthesize();

    std::shared_ptr<ui::SegmentedControl> modeSegmented;
    std::shared_ptr<ui::TextView> inputTextView;
    std::shared_ptr<ui::Label> outputLabel;
    // The grey box the result stands in, 12 pt inside it.
    std::shared_ptr<ui::View> outputBox;
    std::shared_ptr<ui::Button> recordButton;
    std::shared_ptr<ui::Button> synthesizeButton;
};
