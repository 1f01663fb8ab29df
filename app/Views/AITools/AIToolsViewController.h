#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Views/AITools/AIToolListItem.h"
#include "Views/Common/ListBinding.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/CollectionView.h"

class EmptyStateView;
class FailureBanner;

namespace ui {
class GradientLayer;
class RefreshControl;
} // namespace ui

// "AI工具箱": a gradient header over a two-column grid of the tools the back end lists (as a page or
// as a bare list, in the toolbox's spelling or the catalogue's). A list that cannot be read says why
// above the grid with a retry, the tools read before staying, or six built-in tools when none were;
// a list with no tools says so, with a button that asks again. A card shows its tool's symbol or
// picture and its type's name, and opens the screen of its type; a type no screen is known for
// opens the writing-tool catalogue. A pull reads the list again, and so does a return to the hub.
class AIToolsViewController : public ui::ViewController,
                              public ui::CollectionViewDataSource,
                              public ui::CollectionViewDelegateFlowLayout {
public:
    AIToolsViewController();
    ~AIToolsViewController() override;

    // The six tools shown when the list cannot be read, in their order.
    static const std::vector<AIToolListItem>& builtinTools();
    // The symbol and colour of a tool type, matched exactly ("sparkles" and system blue for any
    // other type).
    static std::string icon(const std::string& toolType);
    static ui::Color color(const std::string& toolType);
    // A new screen of a tool type: the one its card opens.
    static std::shared_ptr<ui::ViewController> makeToolScreen(const std::string& toolType);

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

    int numberOfItemsInSection(ui::CollectionView& collectionView, int section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAt(ui::CollectionView& collectionView,
                                                          ui::IndexPath indexPath) override;
    ui::Size sizeForItemAt(ui::CollectionView& collectionView, ui::CollectionViewLayout& layout,
                           ui::IndexPath indexPath) override;
    void didSelectItemAt(ui::CollectionView& collectionView, ui::IndexPath indexPath) override;

private:
    void setupUI();
    void setupHeaderView();
    void setupCollectionView();
    void setupEmptyState();
    void loadData();
    void refreshData();
    void openTool(const AIToolListItem& tool);

    std::vector<AIToolListItem> tools;
    std::shared_ptr<ui::View> headerView;
    std::shared_ptr<ui::GradientLayer> gradientLayer;
    std::shared_ptr<ui::CollectionView> collectionView;
    std::shared_ptr<ui::RefreshControl> refreshControl;
    // Said in place of the grid when the back end lists no tools.
    std::shared_ptr<EmptyStateView> emptyStateView;
    // Why the list could not be read, with a retry, above the grid.
    std::shared_ptr<FailureBanner> failureBanner;
    // The back end's list was read once: a later failure keeps it.
    bool toolsRead = false;
    // The latest read wins: the reply of one a pull or a return to the hub superseded is dropped.
    ListBinding list;
};
