/*
 * Shows a fixed list of tools as a grid of cards and pushes a detail screen for the card that is
 * tapped. One static list feeds the whole screen: the item count, the contents of a card and the
 * tool handed on after a tap are all looked up in it by item index. The grid has nothing to show
 * until viewDidLoad has registered the cell class and made the controller its data source and
 * delegate. The grid itself, its placing, the card width and the card's inner layout come from
 * AIToolCatalogue.
 */
#include "Views/AITools/AiToolsHomeViewController.h"

#include "Views/AITools/AIToolCatalogue.h"
#include "Views/AITools/AiToolDetailViewController.h"
#include "Views/Common/ListBinding.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/lists/CollectionViewCell.h"

namespace AiToolsHome {
namespace {

// A card: the symbol centred in its tool's colour over the name and one line on it.
class AiToolCell : public ui::CollectionViewCell {
public:
    static constexpr const char* reuseIdentifier = "AiToolCell";

    // The subviews and their layout are made once per cell. A reused cell goes through configure
    // alone, so nothing that adds views or constraints belongs there.
    AiToolCell()
        : iconView(std::make_shared<ui::ImageView>()),
          nameLabel(std::make_shared<ui::Label>()),
          descLabel(std::make_shared<ui::Label>()) {
        setupViews();
    }

    // Overwrites everything that differs between tools, so a reused cell keeps no trace of the one
    // it showed before. A new property that varies by tool has to be set here for every tool, not
    // just for some.
    void configure(const AiToolsHomeViewController::AiTool& tool) {
        iconView->setImage(ui::Image::systemName(tool.icon));
        iconView->setTintColor(tool.color);
        nameLabel->setText(tool.name);
        descLabel->setText(tool.description);
    }

private:
    void setupViews() {
        iconView->setContentMode(ui::ContentMode::ScaleAspectFit);
        // The symbol gives way first where a narrow card wraps the description onto its second line.
        auto iconHeight = iconView->heightAnchor().constraintEqualToConstant(40);
        // On the Auto Layout scale 700 lies under the 750 with which a label resists being
        // squeezed by default, so the 40 is given up before any text is.
        iconHeight->setPriority(700);
        iconHeight->setActive(true);
        nameLabel->setFont(ui::Font::systemFont(16, ui::FontWeight::Medium));
        descLabel->setFont(ui::Font::systemFont(12));
        descLabel->setTextColor(ui::Color::secondaryLabel());
        descLabel->setNumberOfLines(2);
        AIToolCatalogue::layOutCard(*this, {iconView, nameLabel, descLabel}, 6, ui::StackView::Alignment::Fill);
    }

    std::shared_ptr<ui::ImageView> iconView;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::Label> descLabel;
};

} // namespace
} // namespace AiToolsHome

// The list is built on the first call and lives until the program ends, so a reference to it stays
// valid for as long as a screen needs it.
const std::vector<AiToolsHomeViewController::AiTool>& AiToolsHomeViewController::catalogue() {
    static const std::vector<AiTool> tools{
        {1, "AI 翻译", "globe", "多语言实时翻译", ui::Color::systemBlue()},
        {2, "AI 写作", "doc.text", "智能文本生成", ui::Color::systemGreen()},
        {3, "AI 聊天", "message", "对话式 AI 助手", ui::Color::systemPurple()},
        {4, "AI 绘画", "photo", "AI 图像生成", ui::Color::systemOrange()},
        {5, "AI 语音", "waveform", "语音合成与识别", ui::Color::systemPink()},
        {6, "AI 编程", "terminal", "代码生成与解释", ui::Color::systemTeal()},
        {7, "AI 摘要", "doc.plaintext", "文本智能摘要", ui::Color::systemIndigo()},
        {8, "AI 问答", "questionmark.circle", "知识问答系统", ui::Color::systemYellow()},
        {9, "AI 翻译官", "character.ja", "专业翻译服务", ui::Color::systemRed()},
        {10, "AI 修图", "wand.and.stars", "图片智能编辑", ui::Color::systemTeal()},
        {11, "AI 游戏助手", "gamecontroller", "游戏智能辅助", ui::Color::systemBrown()},
    };
    return tools;
}

// `tools` is a reference bound to the static list, so each new screen shares it instead of copying
// eleven entries.
AiToolsHomeViewController::AiToolsHomeViewController()
    : tools(catalogue()),
      collectionView(AIToolCatalogue::makeGrid()) {}

AiToolsHomeViewController::~AiToolsHomeViewController() = default;

void AiToolsHomeViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupViews();
}

void AiToolsHomeViewController::setupViews() {
    setTitle("AI 工具");
    ui::View& root = *view();
    root.setBackgroundColor(ui::Color::systemBackground());
    // shared_from_this needs a shared_ptr that already owns the controller and would throw in the
    // constructor, so this wiring waits for viewDidLoad.
    auto self = std::static_pointer_cast<AiToolsHomeViewController>(shared_from_this());
    // The controller owns the grid, so the grid gets only weak pointers back; strong ones would
    // form a cycle and keep both alive.
    collectionView->setDataSource(std::weak_ptr<ui::CollectionViewDataSource>(self));
    collectionView->setDelegate(std::weak_ptr<ui::CollectionViewDelegate>(self));
    // cellForItemAt casts what it dequeues to AiToolCell without a check, which holds only while
    // this identifier is registered for that class.
    collectionView->registerClass<AiToolsHome::AiToolCell>(AiToolsHome::AiToolCell::reuseIdentifier);
    AIToolCatalogue::placeGrid(root, collectionView);
}

int AiToolsHomeViewController::numberOfItemsInSection(ui::CollectionView&, int) {
    return static_cast<int>(tools.size());
}

std::shared_ptr<ui::CollectionViewCell> AiToolsHomeViewController::cellForItemAt(ui::CollectionView& grid,
                                                                                 ui::IndexPath indexPath) {
    auto cell = std::static_pointer_cast<AiToolsHome::AiToolCell>(
        grid.dequeueReusableCell(AiToolsHome::AiToolCell::reuseIdentifier, indexPath));
    // When the lookup gives null the cell is returned as it was dequeued, without being
    // configured.
    if (const AiTool* tool = ListBinding::row(tools, indexPath.item())) cell->configure(*tool);
    return cell;
}

ui::Size AiToolsHomeViewController::sizeForItemAt(ui::CollectionView& grid, ui::CollectionViewLayout&, ui::IndexPath) {
    return {AIToolCatalogue::cardWidth(grid), 140};
}

// A new runner for the tool, every time; it reads the tool's history afresh.
void AiToolsHomeViewController::didSelectItemAt(ui::CollectionView&, ui::IndexPath indexPath) {
    const AiTool* tool = ListBinding::row(tools, indexPath.item());
    auto* navigation = navigationController();
    // A tap does nothing when its index has no tool or when the screen is not inside a navigation
    // controller.
    if (!tool || !navigation) return;
    navigation->pushViewController(std::make_shared<AiToolDetailViewController>(*tool), true);
}
