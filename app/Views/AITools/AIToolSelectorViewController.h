#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/CollectionView.h"

// "AI 工具箱": eleven writing tools in a two-column grid, fixed in the app; a card opens the tool
// workbench for its tool, which sends the tool's id with the user's text.
class AIToolSelectorViewController : public ui::ViewController,
                                     public ui::CollectionViewDataSource,
                                     public ui::CollectionViewDelegateFlowLayout {
public:
    // A writing tool: its wire id (sent as "tool_id"), its name, a system symbol and one line on it.
    struct AITool {
        std::string id;
        std::string name;
        std::string icon;
        std::string desc;
    };

    // The eleven tools, in grid order.
    static const std::vector<AITool>& catalogue();

    AIToolSelectorViewController();
    ~AIToolSelectorViewController() override;

    void viewDidLoad() override;

    int numberOfItemsInSection(ui::CollectionView& collectionView, int section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAt(ui::CollectionView& collectionView,
                                                          ui::IndexPath indexPath) override;
    ui::Size sizeForItemAt(ui::CollectionView& collectionView, ui::CollectionViewLayout& layout,
                           ui::IndexPath indexPath) override;
    void didSelectItemAt(ui::CollectionView& collectionView, ui::IndexPath indexPath) override;

private:
    const std::vector<AITool>& tools;
    std::shared_ptr<ui::CollectionView> collectionView;
};
