#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "Models/PostModels.h"
#include "Views/Common/ListBinding.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/images/ImageFetcher.h"
#include "platform/ui/lists/TableView.h"

class EmptyStateView;
class ErrorView;

namespace ui {
class Button;
class ImageView;
class Label;
class RefreshControl;
} // namespace ui

// One topic: a header card with its icon, name, description, post and follower counts and a
// follow button, then its hot posts. The topic and its first page of posts load together, each
// shown as it answers; pulling the list, the placeholder's retry button when there is nothing to
// show, or the screen shown again (quietly) loads both again, a later load dropping the replies of
// the one before. One follow request at a time; its answer outranks the reads before it.
//
// The screen keeps its own state and talks to the API client itself.
class TopicDetailViewController : public ui::ViewController,
                                  public ui::TableViewDataSource,
                                  public ui::TableViewDelegate {
public:
    static constexpr int pageSize = 20;

    explicit TopicDetailViewController(int64_t topicId);
    ~TopicDetailViewController() override;

    void viewDidLoad() override;

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;
    void didSelectRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;

private:
    void setupUI();
    void setupHeader();
    void setupSectionTitle();
    void setupTableView();
    void setupEmptyState();

    void loadData();
    void refreshData();
    // Shows the record in the header; its hot posts fill `rows` when they are still empty.
    void applyTopicDetail(const TopicDetailItem& detail, std::vector<Post>& rows);
    void loadTopicIcon(const core::URL& url);
    void updateFollowButton();
    void followButtonTapped();

    int64_t topicId;
    std::optional<TopicDetailItem> topicDetail;
    std::vector<Post> posts;
    // None until the topic has come: the follow button then stays hidden.
    std::optional<bool> isFollowing;
    bool isFollowActionInProgress = false;
    std::shared_ptr<ui::View> headerCardView;
    std::shared_ptr<ui::ImageView> iconImageView;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::Label> descriptionLabel;
    std::shared_ptr<ui::Label> postCountLabel;
    std::shared_ptr<ui::Label> followerCountLabel;
    std::shared_ptr<ui::Button> followButton;
    std::shared_ptr<ui::Label> sectionTitleLabel;
    std::shared_ptr<ui::TableView> tableView;
    std::shared_ptr<EmptyStateView> emptyStateView;
    std::shared_ptr<ErrorView> errorView;
    std::shared_ptr<ui::RefreshControl> refreshControl;
    // The icon download in progress; a newer record's icon replaces it.
    std::shared_ptr<ui::ImageFetcher::Fetch> iconFetch;
    ListBinding list;
};
