#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Models/PostModels.h"
#include "Views/Common/ListBinding.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/TableView.h"

class EmptyStateView;
class ErrorView;

namespace ui {
class LayoutConstraint;
class RefreshControl;
} // namespace ui

namespace CommentDetail {
class CommentReplyBar;
}

// The full comment list of one post, in the server's order, with replies drawn indented, and a
// reply bar at the bottom whose text is posted as a new comment on the post (the newest on top).
// Built from the post's id; loads the comments itself and again on every pull, and quietly when
// shown again. A comment sent stays whatever was read before it (a read it overtook is read again
// after it).
class CommentDetailViewController : public ui::ViewController,
                                    public ui::TableViewDataSource,
                                    public ui::TableViewDelegate {
public:
    explicit CommentDetailViewController(int64_t postId);
    ~CommentDetailViewController() override;

    void viewDidLoad() override;

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;
    // A tap on a comment puts the cursor in the reply bar.
    void didSelectRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;

private:
    void setupUI();
    void setupTableView();
    void setupReplyBar();
    void setupEmptyState();
    void setupKeyboardObservers();
    void loadData();
    void refreshData();
    void sendComment(const std::string& content);

    int64_t postId;
    std::vector<Comment> comments;
    std::shared_ptr<ui::TableView> tableView;
    std::shared_ptr<ui::RefreshControl> refreshControl;
    std::shared_ptr<CommentDetail::CommentReplyBar> replyBar;
    std::shared_ptr<EmptyStateView> emptyStateView;
    std::shared_ptr<ErrorView> errorView;
    std::shared_ptr<ui::LayoutConstraint> replyBarBottom;
    bool isSending = false;
    ListBinding list;
};
