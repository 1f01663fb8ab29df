#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/drawing/Color.h"
#include "platform/ui/lists/CollectionView.h"

// "AI 工具": eleven AI tools in a two-column grid, fixed in the app, each symbol in its tool's
// colour; a card opens the tool runner with history for its tool.
class AiToolsHomeViewController : public ui::ViewController,
                                  public ui::CollectionViewDataSource,
                                  public ui::CollectionViewDelegateFlowLayout {
public:
    struct AiTool {
        // The tool's number in the runner's request paths.
        int64_t id = 0;
        std::string name;
        // A system symbol's name, drawn in `color`.
        std::string icon;
        std::string description;
        ui::Color color;
    };

    // The eleven tools, in grid order.
    static const std::vector<AiTool>& catalogue();

    AiToolsHomeViewController();
    ~AiToolsHomeViewController() override;

    void viewDidLoad() override;

    int numberOfItemsInSection(ui::CollectionView& collectionView, int section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAt(ui::CollectionView& collectionView,
                                                          ui::IndexPath indexPath) override;
    ui::Size sizeForItemAt(ui::CollectionView& collectionView, ui::CollectionViewLayout& layout,
                           ui::IndexPath indexPath) override;
    void didSelectItemAt(ui::CollectionView& collectionView, ui::IndexPath indexPath) override;

private:
    void setupViews();

    const std::vector<AiTool>& tools;
    std::shared_ptr<ui::CollectionView> collectionView;
};
