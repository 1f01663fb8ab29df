#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/CollectionView.h"

// "AI 工具": eleven AI tools in a two-column grid, fixed in the app; a card opens its tool's
// screen, chosen by the tool's number.
class AIToolViewController : public ui::ViewController,
                             public ui::CollectionViewDataSource,
                             public ui::CollectionViewDelegateFlowLayout {
public:
    struct AITool {
        // The number that picks the screen to open.
        int64_t id = 0;
        std::string name;
        // A system symbol's name.
        std::string icon;
        std::string description;
    };

    // The eleven tools, in grid order.
    static const std::vector<AITool>& catalogue();

    AIToolViewController();
    ~AIToolViewController() override;

    void viewDidLoad() override;

    int numberOfItemsInSection(ui::CollectionView& collectionView, int section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAt(ui::CollectionView& collectionView,
                                                          ui::IndexPath indexPath) override;
    ui::Size sizeForItemAt(ui::CollectionView& collectionView, ui::CollectionViewLayout& layout,
                           ui::IndexPath indexPath) override;
    void didSelectItemAt(ui::CollectionView& collectionView, ui::IndexPath indexPath) override;

private:
    void setupViews();
    void navigateToTool(const AITool& tool);

    std::shared_ptr<ui::CollectionView> collectionView;
    const std::vector<AITool>& tools;
};
