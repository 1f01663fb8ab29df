#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Models/PostModels.h"
#include "Views/Common/LoadBinding.h"
#include "platform/core/Geometry.h"
#include "platform/ui/controllers/ViewController.h"

class ErrorView;

namespace ui {
class BarButtonItem;
class Button;
class ImageView;
class Label;
class ScrollView;
} // namespace ui

// One post laid out as a news article: a header picture, the game tag, the headline, the author
// row, the body in a card, a card of statistics, and a bottom bar to like it, open its comments
// and share it; the bookmark in the navigation bar collects it. Like and bookmark start off on
// every opening and follow the server's replies; counts never go below zero.
class GameNewsDetailViewController : public ui::ViewController {
public:
    explicit GameNewsDetailViewController(int64_t postId);
    ~GameNewsDetailViewController() override;

    void viewDidLoad() override;

private:
    void setupUI();
    void setupHeaderImage();
    void setupTitleSection();
    void setupContentCard();
    void setupStatsCard();
    void setupBottomBar();
    void setupNavigationBar();

    std::shared_ptr<ui::View> makeStatItem(const std::string& icon, const ui::Color& tint, const std::string& text);
    std::shared_ptr<ui::View> makeBottomButton(ui::Button& button, ui::Label& countLabel, const std::string& symbol,
                                               const ui::Color& tint, void (GameNewsDetailViewController::*action)());
    void updateUI();
    void updateStatItem(std::size_t index, const std::string& text);
    void updateLikeUI();
    // Shows the picture at `link` in `imageView` (decoded for `shownSize` points) once it has
    // arrived; false (and no request) when the link is no web address.
    bool loadImage(const std::string& link, ui::ImageView& imageView, core::Size shownSize);

    void loadNewsDetail();
    void likeTapped();
    void commentTapped();
    void shareTapped();
    void bookmarkTapped();

    int64_t postId;
    std::optional<Post> post;
    bool isLiked = false;
    bool isBookmarked = false;
    int64_t likeCount = 0;
    int64_t commentCount = 0;
    // None while the server has not said.
    std::optional<int64_t> shareCount;
    // Writes under way: a second tap waits for the first reply.
    bool isLiking = false;
    bool isBookmarking = false;
    // The overlay while the article loads, a toast when it could not be had, and a quiet read again
    // when the page is shown again (back from the comments).
    LoadBinding load;

    std::shared_ptr<ui::ScrollView> scrollView;
    // In the page's place while the article could not be had.
    std::shared_ptr<ErrorView> errorView;
    std::shared_ptr<ui::View> contentView;
    std::shared_ptr<ui::ImageView> headerImageView;
    std::shared_ptr<ui::ImageView> headerPlaceholder;
    std::shared_ptr<ui::Label> gameTagLabel;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::ImageView> authorAvatar;
    std::shared_ptr<ui::ImageView> authorAvatarPlaceholder;
    std::shared_ptr<ui::Label> authorNameLabel;
    std::shared_ptr<ui::Label> publishedAtLabel;
    std::shared_ptr<ui::View> contentCard;
    std::shared_ptr<ui::Label> contentLabel;
    std::shared_ptr<ui::View> statsCard;
    std::shared_ptr<ui::View> bottomBar;
    std::shared_ptr<ui::Button> likeButton;
    std::shared_ptr<ui::Label> likeCountLabel;
    std::shared_ptr<ui::Button> commentButton;
    std::shared_ptr<ui::Label> commentCountLabel;
    std::shared_ptr<ui::Button> shareButton;
    std::shared_ptr<ui::Label> shareCountLabel;
    std::shared_ptr<ui::BarButtonItem> bookmarkButton;
    std::shared_ptr<ui::BarButtonItem> shareBarButton;
};
