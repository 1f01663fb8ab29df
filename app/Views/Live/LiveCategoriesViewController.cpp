#include "Views/Live/LiveCategoriesViewController.h"

#include "Navigation/Screens/Live.h"
#include "Services/NetworkService.h"
#include "Views/Live/LiveListViewController.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/layout/StackView.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"

namespace LiveCategories {

Decoded<LiveCategory> readLiveCategory(JsonObjectReader& r)
{
    LiveCategory item;
    r.required("id", item.id);
    r.required("name", item.name);
    r.optional("icon_url", item.iconUrl);
    r.required("live_count", item.liveCount);
    return r.finish(std::move(item));
}

namespace {

// A tile: a television symbol, the category's name and its streams on air.
class CategoryCell : public ui::CollectionViewCell {
public:
    static constexpr const char* reuseIdentifier = "CategoryCell";

    CategoryCell()
        : iconView(std::make_shared<ui::ImageView>()), nameLabel(std::make_shared<ui::Label>()),
          countLabel(std::make_shared<ui::Label>())
    {
        setupViews();
    }

    void configure(const LiveCategory& category)
    {
        nameLabel->setText(category.name);
        countLabel->setText(std::to_string(category.liveCount) + " 场直播中");
    }

private:
    void setupViews()
    {
        ui::View& content = contentView();
        content.setBackgroundColor(ui::Color::systemGray5());
        content.layer().setCornerRadius(12);
        iconView->setImage(ui::Image::systemName("tv"));
        iconView->setTintColor(ui::Color::systemBlue());
        iconView->setContentMode(ui::ContentMode::ScaleAspectFit);
        nameLabel->setFont(ui::Font::systemFont(16, ui::FontWeight::Medium));
        countLabel->setFont(ui::Font::systemFont(12));
        countLabel->setTextColor(ui::Color::secondaryLabel());
        auto stack = std::make_shared<ui::StackView>(std::vector<std::shared_ptr<ui::View>>{iconView, nameLabel, countLabel});
        stack->setAxis(ui::LayoutAxis::Vertical);
        stack->setSpacing(4);
        stack->setAlignment(ui::StackView::Alignment::Center);
        stack->setTranslatesAutoresizingMaskIntoConstraints(false);
        content.addSubview(stack);
        ui::LayoutConstraint::activate({
            iconView->heightAnchor().constraintEqualToConstant(40),
            stack->topAnchor().constraintEqualTo(content.topAnchor(), 12),
            stack->bottomAnchor().constraintEqualTo(content.bottomAnchor(), -12),
            stack->leadingAnchor().constraintEqualTo(content.leadingAnchor(), 8),
            stack->trailingAnchor().constraintEqualTo(content.trailingAnchor(), -8),
        });
    }

    std::shared_ptr<ui::ImageView> iconView;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::Label> countLabel;
};

std::shared_ptr<ui::CollectionViewFlowLayout> makeGridLayout()
{
    auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
    layout->setScrollDirection(ui::CollectionViewScrollDirection::Vertical);
    layout->setMinimumInteritemSpacing(12);
    layout->setMinimumLineSpacing(12);
    layout->setSectionInset({16, 16, 16, 16});
    return layout;
}

} // namespace
} // namespace LiveCategories


LiveCategoriesViewController::LiveCategoriesViewController()
    : collectionView(std::make_shared<ui::CollectionView>(ui::Rect{}, LiveCategories::makeGridLayout()))
{
}

LiveCategoriesViewController::~LiveCategoriesViewController() = default;

void LiveCategoriesViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    setupViews();
    loadCategories();
}

void LiveCategoriesViewController::setupViews()
{
    ui::View& root = *view();
    setTitle("直播分类");
    root.setBackgroundColor(ui::Color::systemBackground());
    collectionView->setBackgroundColor(ui::Color::systemBackground());
    collectionView->registerClass<LiveCategories::CategoryCell>(LiveCategories::CategoryCell::reuseIdentifier);
    auto self = std::static_pointer_cast<LiveCategoriesViewController>(shared_from_this());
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

void LiveCategoriesViewController::loadCategories()
{
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    NetworkService::request<std::vector<LiveCategories::LiveCategory>>(
        "/live/categories", "GET", std::nullopt, listOf(LiveCategories::readLiveCategory),
        [weakSelf, this](Result<std::vector<LiveCategories::LiveCategory>> result) {
            // A failure leaves the grid as it was, without a word.
            if (!weakSelf.lock() || !result)
                return;
            categories = std::move(*result);
            collectionView->reloadData();
        });
}

int LiveCategoriesViewController::numberOfItemsInSection(ui::CollectionView&, int)
{
    return static_cast<int>(categories.size());
}

std::shared_ptr<ui::CollectionViewCell> LiveCategoriesViewController::cellForItemAt(ui::CollectionView& grid,
                                                                                    ui::IndexPath indexPath)
{
    using Cell = LiveCategories::CategoryCell;
    auto cell = std::static_pointer_cast<Cell>(grid.dequeueReusableCell(Cell::reuseIdentifier, indexPath));
    const auto index = static_cast<std::size_t>(indexPath.item());
    if (indexPath.item() >= 0 && index < categories.size())
        cell->configure(categories[index]);
    return cell;
}

ui::Size LiveCategoriesViewController::sizeForItemAt(ui::CollectionView& grid, ui::CollectionViewLayout&, ui::IndexPath)
{
    // Tall enough for the icon, the name and the count one below the other (100 pt cut the name).
    return {(grid.bounds().size.width - 48) / 2, 116};
}

void LiveCategoriesViewController::didSelectItemAt(ui::CollectionView&, ui::IndexPath)
{
    auto* navigation = navigationController();
    if (!navigation)
        return;
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    auto list = std::make_shared<LiveListViewController>([weakSelf](int64_t streamId) {
        auto self = weakSelf.lock();
        if (!self || !self->navigationController())
            return;
        self->navigationController()->pushViewController(Screens::makeLiveRoom(streamId), true);
    });
    navigation->pushViewController(list, true);
}
