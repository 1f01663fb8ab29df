#include "Views/Live/LiveCategoryFilterViewController.h"

#include "Services/NetworkService.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/layout/StackView.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"

namespace LiveCategoryFilter {

Decoded<LiveCategory> readLiveCategory(JsonObjectReader& r)
{
    LiveCategory item;
    r.required("id", item.id);
    r.required("name", item.name);
    r.optional("icon", item.icon);
    r.required("live_count", item.liveCount);
    return r.finish(std::move(item));
}

namespace {

// A tile: the category's name over its streams on air; the chosen one tinted blue.
class CategoryCell : public ui::CollectionViewCell {
public:
    static constexpr const char* reuseIdentifier = "CategoryCell";

    CategoryCell() : nameLabel(std::make_shared<ui::Label>()), countLabel(std::make_shared<ui::Label>())
    {
        setupViews();
    }

    void configure(const std::string& name, std::optional<int64_t> count, bool isSelected)
    {
        nameLabel->setText(name);
        countLabel->setText(count ? std::to_string(*count) + " 场直播" : std::string());
        contentView().setBackgroundColor(isSelected ? ui::Color::systemBlue().withAlphaComponent(0.1)
                                                    : ui::Color::systemGray5());
        nameLabel->setTextColor(isSelected ? ui::Color::systemBlue() : ui::Color::label());
    }

private:
    void setupViews()
    {
        ui::View& content = contentView();
        content.setBackgroundColor(ui::Color::systemGray5());
        content.layer().setCornerRadius(12);
        nameLabel->setFont(ui::Font::systemFont(16, ui::FontWeight::Medium));
        nameLabel->setTextAlignment(ui::TextAlignment::Center);
        countLabel->setFont(ui::Font::systemFont(12));
        countLabel->setTextColor(ui::Color::secondaryLabel());
        countLabel->setTextAlignment(ui::TextAlignment::Center);
        auto stack = std::make_shared<ui::StackView>(std::vector<std::shared_ptr<ui::View>>{nameLabel, countLabel});
        stack->setAxis(ui::LayoutAxis::Vertical);
        stack->setSpacing(4);
        stack->setAlignment(ui::StackView::Alignment::Center);
        stack->setTranslatesAutoresizingMaskIntoConstraints(false);
        content.addSubview(stack);
        ui::LayoutConstraint::activate({
            stack->topAnchor().constraintEqualTo(content.topAnchor(), 16),
            stack->bottomAnchor().constraintEqualTo(content.bottomAnchor(), -16),
            stack->leadingAnchor().constraintEqualTo(content.leadingAnchor(), 8),
            stack->trailingAnchor().constraintEqualTo(content.trailingAnchor(), -8),
        });
    }

    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::Label> countLabel;
};

std::shared_ptr<ui::CollectionViewFlowLayout> makeTileLayout()
{
    auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
    layout->setScrollDirection(ui::CollectionViewScrollDirection::Vertical);
    layout->setMinimumInteritemSpacing(12);
    layout->setMinimumLineSpacing(12);
    layout->setSectionInset({16, 16, 16, 16});
    return layout;
}

} // namespace
} // namespace LiveCategoryFilter


LiveCategoryFilterViewController::LiveCategoryFilterViewController()
    : collectionView(std::make_shared<ui::CollectionView>(ui::Rect{}, LiveCategoryFilter::makeTileLayout()))
{
}

LiveCategoryFilterViewController::~LiveCategoryFilterViewController() = default;

void LiveCategoryFilterViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    setupViews();
    loadCategories();
}

void LiveCategoryFilterViewController::setupViews()
{
    ui::View& root = *view();
    setTitle("直播分类");
    root.setBackgroundColor(ui::Color::systemBackground());
    collectionView->setBackgroundColor(ui::Color::systemBackground());
    collectionView->registerClass<LiveCategoryFilter::CategoryCell>(LiveCategoryFilter::CategoryCell::reuseIdentifier);
    auto self = std::static_pointer_cast<LiveCategoryFilterViewController>(shared_from_this());
    collectionView->setDataSource(std::weak_ptr<ui::CollectionViewDataSource>(self));
    collectionView->setDelegate(std::weak_ptr<ui::CollectionViewDelegate>(self));
    collectionView->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(collectionView);
    ui::LayoutConstraint::activate({
        collectionView->topAnchor().constraintEqualTo(root.safeAreaLayoutGuide().topAnchor()),
        collectionView->leadingAnchor().constraintEqualTo(root.leadingAnchor()),
        collectionView->trailingAnchor().constraintEqualTo(root.trailingAnchor()),
        collectionView->bottomAnchor().constraintEqualTo(root.bottomAnchor()),
    });
}

void LiveCategoryFilterViewController::loadCategories()
{
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    NetworkService::request<std::vector<LiveCategoryFilter::LiveCategory>>(
        "/live/categories", "GET", std::nullopt, listOf(LiveCategoryFilter::readLiveCategory),
        [weakSelf, this](Result<std::vector<LiveCategoryFilter::LiveCategory>> result) {
            // A failure leaves "全部" alone, without a word.
            if (!weakSelf.lock() || !result)
                return;
            categories = std::move(*result);
            collectionView->reloadData();
        });
}

int LiveCategoryFilterViewController::numberOfItemsInSection(ui::CollectionView&, int)
{
    return static_cast<int>(categories.size()) + 1;
}

std::shared_ptr<ui::CollectionViewCell> LiveCategoryFilterViewController::cellForItemAt(ui::CollectionView& grid,
                                                                                        ui::IndexPath indexPath)
{
    using Cell = LiveCategoryFilter::CategoryCell;
    auto cell = std::static_pointer_cast<Cell>(grid.dequeueReusableCell(Cell::reuseIdentifier, indexPath));
    const int item = indexPath.item();
    if (item <= 0) {
        cell->configure("全部", std::nullopt, !selectedCategoryId);
    } else if (static_cast<std::size_t>(item) <= categories.size()) {
        const LiveCategoryFilter::LiveCategory& category = categories[static_cast<std::size_t>(item - 1)];
        cell->configure(category.name, category.liveCount, selectedCategoryId == category.id);
    }
    return cell;
}

ui::Size LiveCategoryFilterViewController::sizeForItemAt(ui::CollectionView& grid, ui::CollectionViewLayout&,
                                                         ui::IndexPath)
{
    return {(grid.bounds().size.width - 48) / 2, 80};
}

void LiveCategoryFilterViewController::didSelectItemAt(ui::CollectionView&, ui::IndexPath indexPath)
{
    const int item = indexPath.item();
    if (item < 0 || static_cast<std::size_t>(item) > categories.size())
        return;
    selectedCategoryId = item == 0 ? std::nullopt
                                   : std::optional<int64_t>(categories[static_cast<std::size_t>(item - 1)].id);
    if (onCategorySelected)
        onCategorySelected(selectedCategoryId);
    dismiss(true);
}
