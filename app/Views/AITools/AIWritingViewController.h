#pragma once

#include <memory>

#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/TextView.h"
#include "Views/Common/FormAnswer.h"

namespace ui {
class Button;
class SegmentedControl;
} // namespace ui

// "AI 写作": a writing request or topic and a style; the back end writes the text, shown below the
// button. The prompt opens holding a grey hint that the first editing clears for good.
class AIWritingViewController : public ui::ViewController, public ui::TextViewDelegate {
public:
    static constexpr const char* promptPlaceholder = "请输入写作要求或主题...";

    AIWritingViewController();
    ~AIWritingViewController() override;

    void viewDidLoad() override;
    void didBeginEditing(ui::TextView& textView) override;

private:
    void setupViews();
    void generate();

    std::shared_ptr<ui::TextView> promptTextView;
    std::shared_ptr<ui::TextView> resultTextView;
    std::shared_ptr<ui::Button> generateButton;
    std::shared_ptr<ui::SegmentedControl> styleSegmented;
    // The answer to the ask on its way, dropped when an option it was asked with changes.
    FormAnswer answer;
};
