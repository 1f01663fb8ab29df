#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "Models/PostModels.h"
#include "Models/UserModels.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/TableView.h"

class LoadingView;

namespace ui {
class ScrollView;
class SegmentedControl;
} // namespace ui

namespace OtherUserProfile {
class UserProfileHeaderView;
}

// Another user's page. It answers on the device: a second after it opens it shows a sample
// player and one sample post, whatever the id; following, unfollowing and blocking change only
// what is shown. A message first asks the back end for the conversation with that user.
class OtherUserProfileViewController : public ui::ViewController,
                                       public ui::TableViewDataSource,
                                       public ui::TableViewDelegate {
public:
    static constexpr double sampleDelay = 1.0;

    explicit OtherUserProfileViewController(int64_t userId);
    ~OtherUserProfileViewController() override;

    void viewDidLoad() override;

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;
    double heightForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;
    void didSelectRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;

private:
    void setupUI();
    void setupNavigationBar();
    void setupScrollView();
    void setupPostsTableView();
    void setupHeaderActions();
    void moreTapped();
    void toggleFollow();
    void sendMessage();
    void reportUser();
    void blockUser();
    void loadData();
    void push(std::shared_ptr<ui::ViewController> screen);

    int64_t userId;
    std::optional<UserItem> user;
    std::vector<Post> posts;
    bool isFollowing = false;
    bool isOpeningChat = false;
    std::shared_ptr<LoadingView> loadingView;
    std::shared_ptr<ui::ScrollView> scrollView;
    std::shared_ptr<ui::View> contentView;
    std::shared_ptr<OtherUserProfile::UserProfileHeaderView> headerView;
    std::shared_ptr<ui::SegmentedControl> segmentedControl;
    std::shared_ptr<ui::TableView> postsTableView;
};
