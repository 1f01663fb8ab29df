#pragma once

#include <memory>
#include <vector>

#include "Views/Common/LoadBinding.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/TableView.h"

class AuthBadgeView;
class AuthCenterViewModel;
class ErrorView;
class TechCardView;

namespace ui {
class Label;
class LayoutConstraint;
class ScrollView;
} // namespace ui

// The badge verification centre: the level granted, the five levels to apply for (a card opens
// the application for it) and the user's applications. Loads when its view loads, and reads the
// applications again quietly whenever it shows again (after an application), a later read
// dropping the answer of one before. The level granted is read from the applications: while they
// could not be had, the page says why with a retry in its place rather than showing no level.
class AuthCenterViewController : public ui::ViewController,
                                 public ui::CollectionViewDataSource,
                                 public ui::CollectionViewDelegateFlowLayout,
                                 public ui::TableViewDataSource,
                                 public ui::TableViewDelegate {
public:
    AuthCenterViewController();
    ~AuthCenterViewController() override;

    void viewDidLoad() override;

    int numberOfItemsInSection(ui::CollectionView& collectionView, int section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAt(ui::CollectionView& collectionView,
                                                          ui::IndexPath indexPath) override;
    void didSelectItemAt(ui::CollectionView& collectionView, ui::IndexPath indexPath) override;

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;
    double heightForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;

private:
    void setupUI();
    void setupCurrentAuthCard();
    void setupApplySection();
    void setupHistorySection();
    void setupViewModel();
    void loadData();
    void updateUI();

    std::unique_ptr<AuthCenterViewModel> viewModel;
    // The applications have answered once: the page has something to show.
    bool applicationsLoaded = false;
    std::shared_ptr<ui::ScrollView> scrollView;
    std::shared_ptr<ui::View> contentView;
    std::shared_ptr<TechCardView> currentAuthCard;
    std::shared_ptr<ui::Label> authTypeLabel;
    std::shared_ptr<ui::Label> authDescriptionLabel;
    std::shared_ptr<AuthBadgeView> authBadge;
    std::shared_ptr<ui::Label> applySectionTitle;
    std::shared_ptr<ui::CollectionView> applyCollectionView;
    std::shared_ptr<ui::Label> historySectionTitle;
    std::shared_ptr<ui::TableView> historyTableView;
    std::shared_ptr<ui::LayoutConstraint> historyHeight;
    std::vector<double> historyRowHeights; // of the applications shown, in their order
    std::shared_ptr<ErrorView> errorView;
    LoadBinding load;
};
