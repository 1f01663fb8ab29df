#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Views/Common/LoadBinding.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/images/ImageFetcher.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/TableView.h"

namespace ui {
class CollectionViewFlowLayout;
class ImageView;
class Label;
class LayoutConstraint;
class ScrollView;
class StackView;
} // namespace ui

class ErrorView;
class GameDetailViewModel;
class NeonButton;
class TechCardView;

// "游戏详情": one game of the catalogue, loaded once by its id: the cover (its first screenshot, else
// its icon), a card with name, category, rating and downloads, the description, a strip of
// screenshots, its users' ratings and a download button that only says downloads are not offered
// yet. A game without pictures, screenshots or ratings shows no empty cover, strip or ratings
// section.
class GameDetailViewController : public ui::ViewController,
                                 public ui::TableViewDataSource,
                                 public ui::TableViewDelegate,
                                 public ui::CollectionViewDataSource,
                                 public ui::CollectionViewDelegateFlowLayout {
public:
    static constexpr double screenshotWidth = 280;
    static constexpr double screenshotHeight = 160;

    explicit GameDetailViewController(int64_t gameId);
    ~GameDetailViewController() override;

    void viewDidLoad() override;

    int numberOfItemsInSection(ui::CollectionView& collectionView, int section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAt(ui::CollectionView& collectionView,
                                                          ui::IndexPath indexPath) override;
    ui::Size sizeForItemAt(ui::CollectionView& collectionView, ui::CollectionViewLayout& layout,
                           ui::IndexPath indexPath) override;

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;
    double heightForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;

private:
    void setupUI();
    void setupViewModel();
    void updateUI();
    void updateCover(const std::optional<std::string>& picture);
    void updateRatings();
    void installButtonTapped();

    std::unique_ptr<GameDetailViewModel> viewModel;
    LoadBinding load;
    int64_t gameId;
    std::shared_ptr<ui::ScrollView> scrollView;
    std::shared_ptr<ui::View> contentView;
    std::shared_ptr<ui::ImageView> coverImageView;
    std::shared_ptr<TechCardView> infoCard;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::Label> genreLabel;
    std::shared_ptr<ui::Label> ratingLabel;
    std::shared_ptr<ui::Label> downloadsLabel;
    std::shared_ptr<ui::Label> descriptionLabel;
    std::shared_ptr<ui::Label> screenshotsTitleLabel;
    std::shared_ptr<ui::CollectionViewFlowLayout> screenshotsLayout;
    std::shared_ptr<ui::CollectionView> screenshotsCollectionView;
    std::shared_ptr<ui::Label> ratingsTitleLabel;
    std::shared_ptr<ui::TableView> ratingsTableView;
    std::shared_ptr<NeonButton> installButton;
    // In the page's place while the game could not be had.
    std::shared_ptr<ErrorView> errorView;
    // The description and the two sections under the card: a section with nothing to show folds
    // away with its spacing.
    std::shared_ptr<ui::StackView> sectionsStack;
    std::shared_ptr<ui::View> screenshotsSection;
    std::shared_ptr<ui::View> ratingsSection;
    std::shared_ptr<ui::LayoutConstraint> coverHeight;
    std::shared_ptr<ui::LayoutConstraint> cardTop;
    std::shared_ptr<ui::LayoutConstraint> ratingsHeight;
    // The ratings' row heights, measured when the ratings came.
    std::vector<double> ratingRowHeights;
    std::shared_ptr<ui::ImageFetcher::Fetch> coverFetch;
};
