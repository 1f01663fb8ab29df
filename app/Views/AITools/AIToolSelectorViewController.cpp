/*
 * Shows a fixed list of writing tools as a grid and opens a workbench for the one tapped. The
 * screen is both data source and delegate of its grid: the count, the cells, the sizes and the
 * taps are all answered from the same `tools` list, matched by item index. viewDidLoad connects
 * the two and registers the cell class before the grid is placed. The shared layout comes from
 * AIToolCatalogue and AIToolCardCell.
 */
#include "Views/AITools/AIToolSelectorViewController.h"

#include "Views/AITools/AIToolCardCell.h"
#include "Views/AITools/AIToolCatalogue.h"
#include "Views/AITools/AIToolWorkbenchViewController.h"
#include "Views/Common/ListBinding.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/lists/CollectionViewCell.h"

namespace AIToolSelector {
namespace {

// The catalogue's card.
class AIToolCell final : public AIToolCardCell {
public:
    // Of the 96 points inside a card 120 high, the symbol takes 28 and the two gaps 12, which
    // leaves 56 for the name and the description.
    AIToolCell() : AIToolCardCell({.iconHeight = 28, .spacing = 6}) {}
};

} // namespace
} // namespace AIToolSelector

// The list is built on the first call and lives until the program ends, so the reference kept in
// `tools` stays valid for every screen. The first string of an entry goes to the server as its id,
// so changing it changes the request, while the other three are for display.
const std::vector<AIToolSelectorViewController::AITool>& AIToolSelectorViewController::catalogue() {
    static const std::vector<AITool> tools{
        {"summarize", "内容摘要", "doc.text", "快速总结文章要点"},
        {"translate", "智能翻译", "globe", "多语言互译"},
        {"grammar", "语法检查", "magnifyingglass", "检测语法错误"},
        {"title", "标题生成", "lightbulb", "吸引眼球的标题"},
        {"outline", "大纲生成", "list.bullet", "结构化大纲"},
        {"script", "剧本生成", "film", "短视频脚本"},
        {"comment", "评论生成", "text.bubble", "个性评论"},
        {"seo", "SEO优化", "chart.bar", "搜索引擎优化"},
        {"poem", "诗文创作", "pencil", "诗歌散文"},
        {"story", "故事生成", "book", "原创故事"},
        {"code", "代码助手", "chevron.left.forwardslash.chevron.right", "代码片段生成"},
    };
    return tools;
}

AIToolSelectorViewController::AIToolSelectorViewController()
    : tools(catalogue()),
      collectionView(AIToolCatalogue::makeGrid()) {}

AIToolSelectorViewController::~AIToolSelectorViewController() = default;

void AIToolSelectorViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setTitle("AI 工具箱");
    ui::View& root = *view();
    root.setBackgroundColor(ui::Color::systemBackground());
    // shared_from_this needs an owning shared_ptr, which does not exist yet in the constructor, so
    // the grid is connected here. The grid gets weak pointers because the screen owns the grid,
    // and strong ones would keep both alive.
    auto self = std::static_pointer_cast<AIToolSelectorViewController>(shared_from_this());
    collectionView->setDataSource(std::weak_ptr<ui::CollectionViewDataSource>(self));
    collectionView->setDelegate(std::weak_ptr<ui::CollectionViewDelegate>(self));
    // cellForItemAt casts to this class without a check, so the class and identifier registered
    // here must match the ones it dequeues with.
    collectionView->registerClass<AIToolSelector::AIToolCell>(AIToolSelector::AIToolCell::reuseIdentifier);
    AIToolCatalogue::placeGrid(root, collectionView);
}

int AIToolSelectorViewController::numberOfItemsInSection(ui::CollectionView&, int) {
    return static_cast<int>(tools.size());
}

std::shared_ptr<ui::CollectionViewCell> AIToolSelectorViewController::cellForItemAt(ui::CollectionView& grid,
                                                                                    ui::IndexPath indexPath) {
    auto cell = std::static_pointer_cast<AIToolSelector::AIToolCell>(
        grid.dequeueReusableCell(AIToolSelector::AIToolCell::reuseIdentifier, indexPath));
    // The grid must be handed a cell in any case, so an index without a tool returns one that has
    // not been configured for it.
    if (const AITool* tool = ListBinding::row(tools, indexPath.item()))
        cell->configure(tool->icon, tool->name, tool->desc);
    return cell;
}

ui::Size AIToolSelectorViewController::sizeForItemAt(ui::CollectionView& grid, ui::CollectionViewLayout&,
                                                     ui::IndexPath) {
    // The width follows the grid's current bounds, while the height is fixed: 171 by 120 in a grid
    // 390 wide.
    return {AIToolCatalogue::cardWidth(grid), 120};
}

// A new workbench for the tool, every time.
void AIToolSelectorViewController::didSelectItemAt(ui::CollectionView&, ui::IndexPath indexPath) {
    const AITool* tool = ListBinding::row(tools, indexPath.item());
    auto* navigation = navigationController();
    if (!tool || !navigation) return;
    // The tool is copied into the workbench, which then needs nothing from this list.
    navigation->pushViewController(std::make_shared<AIToolWorkbenchViewController>(*tool), true);
}
