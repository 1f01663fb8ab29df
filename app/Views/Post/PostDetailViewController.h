#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Models/PostModels.h"
#include "Views/Common/LoadBinding.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/TableView.h"

class CornerBadge;
class CyberAvatarView;
class ErrorView;
class NeonTextField;
class TechCardView;

namespace ui {
class Button;
class Label;
class LayoutConstraint;
class ScrollView;
class StackView;
} // namespace ui

// One community post: the author line, title, text and picture strip, a bar to like, comment on
// and share it, its comments, and a comment field fixed to the bottom. The "ellipsis" menu collects
// or un-collects the post and reports it. The screen keeps its own state and loads through the
// screen kit: a post known by its id that could not be had says why with a retry in the page's
// place, shown again the post and its comments are read again quietly, and a comment, like or
// collect answered outranks the reads before it (which are read again after it); like and collect
// states start unknown (false) on every opening.
class PostDetailViewController : public ui::ViewController,
                                 public ui::TextFieldDelegate,
                                 public ui::TableViewDataSource,
                                 public ui::TableViewDelegate,
                                 public ui::CollectionViewDataSource,
                                 public ui::CollectionViewDelegate {
public:
    static constexpr double commentRowHeight = 70;
    // Room for the failed load's picture, message and retry button.
    static constexpr double commentsErrorHeight = 200;
    // The picture strip under the text, and the gap above it.
    static constexpr double imagesStripHeight = 150;
    static constexpr double imagesGap = 16;
    static constexpr double inputBarHeight = 60;
    // The five reasons a post can be reported for, in the order offered.
    static const std::vector<std::string>& reportReasons();

    // A post already in hand: shown at once, never fetched again.
    explicit PostDetailViewController(Post post);
    // A post known by its id: a placeholder until the detail arrives, asked for at the first
    // appearance.
    explicit PostDetailViewController(int64_t postId);
    ~PostDetailViewController() override;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    // Comment field.
    bool shouldReturn(ui::TextField& field) override;
    // Comments: as many rows as comments, at least the one that says there are none.
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;
    double heightForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;
    // Picture strip.
    int numberOfItemsInSection(ui::CollectionView& collectionView, int section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAt(ui::CollectionView& collectionView,
                                                          ui::IndexPath indexPath) override;

private:
    void setupUI();
    void setupScrollView();
    void setupHeaderCard();
    void setupImagesCollection();
    void setupTags();
    void setupActionBar();
    void setupComments();
    void setupCommentInput();
    void setupNavigation();
    void showMoreItem();
    void setupKeyboard();

    void configureWithPost();
    void updateCommentsSection();
    static std::string formatDate(const std::optional<core::Date>& date);
    void loadComments();
    void refreshPostDetail();
    // Everything the page shows from the back end: the post (when it is read at all yet) and its
    // comments.
    void reload();

    void likeTapped();
    void updateLikeUI();
    // The like and comment buttons' counts, or " -" while they are not known.
    void updateCountTitles();
    void commentTapped();
    void shareTapped();
    void moreTapped();
    void toggleCollect();
    void showReportAlert();
    void submitReport(const std::string& reason);
    void sendComment();

    Post post;
    std::vector<Comment> comments;
    bool isLiked = false;
    bool isCollected = false;
    bool needsDetailFetchOnAppear = false;
    // The post's like and comment counts came from the back end (with the post given, or with its
    // detail); a post known by its id alone reads them as unknown until then.
    bool countsKnown = true;
    // Writes under way: a second tap waits for the first reply.
    bool isLiking = false;
    bool isCollecting = false;
    bool isReporting = false;
    bool isSendingComment = false;
    // The last comment load failed: the list shows the error with a retry, and the count is not
    // known.
    bool commentsLoadFailed = false;

    std::shared_ptr<ui::ScrollView> scrollView;
    std::shared_ptr<ui::View> contentView;
    std::shared_ptr<TechCardView> headerCard;
    std::shared_ptr<CyberAvatarView> avatarImageView;
    std::shared_ptr<ui::Label> usernameLabel;
    std::shared_ptr<ui::Label> timeLabel;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::Label> contentLabel;
    std::shared_ptr<CornerBadge> authBadge;
    std::shared_ptr<ui::CollectionView> imagesCollectionView;
    std::shared_ptr<ui::StackView> tagsStackView;
    std::shared_ptr<TechCardView> actionBar;
    std::shared_ptr<ui::Button> likeButton;
    std::shared_ptr<ui::Button> commentButton;
    std::shared_ptr<ui::Button> shareButton;
    std::shared_ptr<ui::Label> commentsHeaderLabel;
    std::shared_ptr<ui::TableView> commentsTableView;
    std::shared_ptr<ErrorView> commentsErrorView;
    // A post known by its id that could not be had: why, with a retry, in the page's place.
    std::shared_ptr<ErrorView> errorView;
    std::shared_ptr<TechCardView> commentInputBar;
    std::shared_ptr<NeonTextField> commentTextField;
    std::shared_ptr<ui::Button> sendCommentButton;
    // The comment list is as tall as its rows, so every comment scrolls with the page.
    std::shared_ptr<ui::LayoutConstraint> commentsTableHeight;
    // The picture strip's gap below the text and its height, both 0 for a post without pictures.
    std::shared_ptr<ui::LayoutConstraint> imagesTop;
    std::shared_ptr<ui::LayoutConstraint> imagesHeight;
    // Lifts the input bar above the keyboard.
    std::shared_ptr<ui::LayoutConstraint> inputBarBottom;
    LoadBinding load;
};
