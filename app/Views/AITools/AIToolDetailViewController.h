#pragma once

#include "Views/AITools/AIToolListItem.h"
#include "platform/ui/controllers/ViewController.h"

// A page of one AI toolbox card: its name as the title, its description in the middle and a
// "立即使用" button in its colour near the bottom, which opens the tool as the toolbox's card does.
// (Not the runner with history, AiToolDetailViewController, whose name differs only in case.)
class AIToolDetailViewController : public ui::ViewController {
public:
    explicit AIToolDetailViewController(AIToolListItem tool);
    ~AIToolDetailViewController() override;

    void viewDidLoad() override;

private:
    void useTool();

    const AIToolListItem tool;
};
