#pragma once

#include <memory>

#include "Views/AITools/AIToolSelectorViewController.h"
#include "platform/ui/controllers/ViewController.h"

namespace ui {
class ActivityIndicatorView;
class Button;
class TextView;
} // namespace ui

// The one runner of the writing tools, titled with the tool's name: the text typed is sent with the
// tool's id and what comes back shows below it; a failure shows there too, after "生成失败: ".
// The tool is given at creation, so a workbench never runs without one.
class AIToolWorkbenchViewController : public ui::ViewController {
public:
    explicit AIToolWorkbenchViewController(AIToolSelectorViewController::AITool tool);
    ~AIToolWorkbenchViewController() override;

    const AIToolSelectorViewController::AITool& tool() const { return tool_; }

    void viewDidLoad() override;

private:
    void setupViews();
    void generate();

    AIToolSelectorViewController::AITool tool_;
    std::shared_ptr<ui::TextView> inputTextView;
    std::shared_ptr<ui::TextView> outputTextView;
    std::shared_ptr<ui::Button> generateButton;
    std::shared_ptr<ui::ActivityIndicatorView> loadingIndicator;
};
