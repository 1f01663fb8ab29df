#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "Models/PostModels.h"
#include "Models/TeamUpModels.h"
#include "Services/Network/NetworkError.h"
#include "ViewModels/CommunityViewModel.h"
#include "Views/Common/ListBinding.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/TableView.h"

class EmptyStateView;
class ErrorView;

namespace ui {
class GradientLayer;
class Label;
class RefreshControl;
class SegmentedControl;
} // namespace ui

// The Community tab: a header with the title and a compose button, three segments (the square's
// posts, the topics, the team-up posts), a strip of topics shown in the topics segment, and the
// list of the segment with a placeholder when it is empty. Posting and joining a team-up need a
// verified account; liking a post and joining a team-up answer on the device. The navigation bar is
// hidden while the screen shows.
//
// Posts and team-up posts come from the screen's CommunityViewModel; the lists shown are the
// screen's copies, taken at each success, so rows and taps never read past what is on screen.
class CommunityViewController : public ui::ViewController,
                                public ui::TableViewDataSource,
                                public ui::TableViewDelegate,
                                public ui::CollectionViewDataSource,
                                public ui::CollectionViewDelegateFlowLayout {
public:
    enum Segment { squareSegment = 0, topicsSegment = 1, teamUpSegment = 2 };

    CommunityViewController();
    ~CommunityViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

    // The list of the current segment.
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;
    double heightForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;
    double estimatedHeightForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;
    void didSelectRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;
    // The topic strip.
    int numberOfItemsInSection(ui::CollectionView& collectionView, int section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAt(ui::CollectionView& collectionView,
                                                          ui::IndexPath indexPath) override;
    ui::Size sizeForItemAt(ui::CollectionView& collectionView, ui::CollectionViewLayout& layout,
                           ui::IndexPath indexPath) override;
    void didSelectItemAt(ui::CollectionView& collectionView, ui::IndexPath indexPath) override;

private:
    void setupUI();
    void setupBackground();
    void setupHeader();
    void setupSegmentedControl();
    void setupTopicCollection();
    void setupTableView();
    void setupViewModel();

    void loadData();
    void refreshData();
    // `endsRefreshing`: the pull that asked for the topics ends with their reply.
    void loadTopics(bool endsRefreshing = false);
    void segmentChanged();
    // The empty placeholder's words for the current segment.
    void configureEmptyState();
    // In the topics segment, topics that could not be had say so in the strip's place.
    void showTopicsFailure();

    void createPost();
    void likePost();
    void joinTeam();
    void push(std::shared_ptr<ui::ViewController> screen);

    CommunityViewModel viewModel;
    std::vector<Post> posts;
    std::vector<TeamPostItem> teamPosts;
    std::vector<TopicItem> topics;
    // The last load of the topics failed.
    bool topicsFailed = false;
    // Why the square's posts could not be had, while none are shown.
    std::optional<NetworkError> postsFailure;
    std::shared_ptr<EmptyStateView> emptyStateView;
    std::shared_ptr<ErrorView> errorView;
    std::shared_ptr<ui::View> headerView;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::SegmentedControl> segmentedControl;
    std::shared_ptr<ui::CollectionView> topicCollectionView;
    // In the strip's place when the topics could not be had.
    std::shared_ptr<ui::Label> topicsFailedLabel;
    std::shared_ptr<ui::TableView> tableView;
    std::shared_ptr<ui::RefreshControl> refreshControl;
    int currentSegment = squareSegment;
    std::shared_ptr<ui::GradientLayer> gradientLayer;
    ListBinding list;
};
