#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Models/PostModels.h"
#include "Views/Common/ListBinding.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/TableView.h"

class EmptyStateView;
class ErrorView;
class LiquidGlassView;
class UserProfileViewModel;

namespace ui {
class Button;
class ImageView;
class Label;
class RefreshControl;
class StackView;
} // namespace ui

// One community user chosen by id: a glass header with the avatar symbol, name, bio, the user's
// three counts and a follow button, over the posts (the first page; pulling shows the first page again). A post
// opens its detail. A user without posts, or posts that could not be had, say so in the posts' place; a
// count not yet had shows as a dash. Whether the user is followed comes from the signed-in user's followings;
// until it is known the follow button is not offered. Shown again, the page is read again quietly.
class UserProfileViewController : public ui::ViewController,
                                  public ui::TableViewDataSource,
                                  public ui::TableViewDelegate {
public:
    explicit UserProfileViewController(int64_t userId);
    ~UserProfileViewController() override;

    void viewDidLoad() override;

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;
    void didSelectRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;

private:
    void setupUI();
    std::shared_ptr<ui::View> createStatItem(const std::string& label, const std::string& value);
    void setupViewModel();
    void updateHeader();
    void showPage();
    void loadData();
    void followTapped();

    std::unique_ptr<UserProfileViewModel> viewModel;
    std::shared_ptr<LiquidGlassView> headerGlassView;
    std::shared_ptr<ui::TableView> tableView;
    int64_t userId;
    std::shared_ptr<ui::ImageView> avatarImageView;
    std::shared_ptr<ui::Label> nicknameLabel;
    std::shared_ptr<ui::Label> bioLabel;
    std::shared_ptr<ui::StackView> statsStackView;
    // The values of the posts, followers and following counts, in that order.
    std::vector<std::shared_ptr<ui::Label>> statValueLabels;
    std::shared_ptr<ui::Button> followButton;
    std::shared_ptr<ui::RefreshControl> refreshControl;
    std::shared_ptr<EmptyStateView> emptyStateView;
    std::shared_ptr<ErrorView> errorView;
    // The posts the table was last reloaded with: rows and taps read these, never a list the view
    // model changed since.
    std::vector<Post> shownPosts;
    ListBinding list;
};
