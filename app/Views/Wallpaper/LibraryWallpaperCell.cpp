/*
 * Builds one tile of the wallpaper grid and passes its two taps on to whoever holds the cell. The
 * constructor makes the parts and setupUI nests and pins them once: the picture's area fills the
 * card, and a partly transparent bar over its lower edge holds the like count and the two buttons.
 * After that configure rewrites the count and the heart, so a reused cell needs no new layout. A
 * tap runs from the button's action through a private handler to onLike or onDownload; the cell
 * itself changes no like and starts no download.
 */
#include "Views/Wallpaper/LibraryWallpaperCell.h"

#include <initializer_list>
#include <string>

#include "Constants/AppColors.h"
#include "Models/WallpaperModels.h"
#include "Views/Common/TechCardView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/drawing/BezierPath.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/Anchors.h"

namespace WallpaperLibrary {

LibraryWallpaperCell::LibraryWallpaperCell()
    : cardView(std::make_shared<TechCardView>(TechCardView::Style::normal)),
      imageView(std::make_shared<ui::ImageView>()),
      infoView(std::make_shared<ui::View>()),
      likesLabel(std::make_shared<ui::Label>()),
      likeButton(std::make_shared<ui::Button>(ui::ButtonType::System)),
      downloadButton(std::make_shared<ui::Button>(ui::ButtonType::System)) {
    setupUI();
}

LibraryWallpaperCell::~LibraryWallpaperCell() = default;

void LibraryWallpaperCell::setupUI() {
    ui::View& content = contentView();
    cardView->setTranslatesAutoresizingMaskIntoConstraints(false);
    content.addSubview(cardView);

    imageView->setBackgroundColor(AppColors::darkSurface());
    imageView->layer().setCornerRadius(8);
    // Aspect fill scales a picture past the edges of a frame with other proportions, so without
    // clipping it would spill out of the tile.
    imageView->setClipsToBounds(true);
    imageView->setContentMode(ui::ContentMode::ScaleAspectFill);

    infoView->setBackgroundColor(AppColors::deepSpaceBlack().withAlphaComponent(0.8));
    infoView->layer().setCornerRadius(8);
    // Only the bottom corners are rounded, by the same 8 as the picture's area, since the bar's
    // top edge runs straight across the tile.
    infoView->layer().setMaskedCorners(ui::RectCorner::BottomLeft | ui::RectCorner::BottomRight);

    likesLabel->setFont(ui::Font::systemFont(12, ui::FontWeight::Medium));
    likesLabel->setTextColor(AppColors::textPrimary());

    likeButton->setImage(ui::Image::systemName("heart"));
    likeButton->setTintColor(AppColors::danger());
    likeButton->setAccessibilityIdentifier("wallpapers.like");
    downloadButton->setImage(ui::Image::systemName("square.and.arrow.down"));
    downloadButton->setTintColor(AppColors::cyberCyan());
    // The buttons live and die with the cell.
    likeButton->addAction([this](ui::Control&) { likeButtonTapped(); }, ui::ControlEvent::TouchUpInside);
    downloadButton->addAction([this](ui::Control&) { downloadButtonTapped(); }, ui::ControlEvent::TouchUpInside);

    // The bar is added after the picture's area, so it lies on top; the other way round the
    // picture would cover the count and the buttons.
    for (const std::shared_ptr<ui::View>& member :
         std::initializer_list<std::shared_ptr<ui::View>>{imageView, infoView}) {
        member->setTranslatesAutoresizingMaskIntoConstraints(false);
        cardView->addSubview(member);
    }
    for (const std::shared_ptr<ui::View>& member :
         std::initializer_list<std::shared_ptr<ui::View>>{likesLabel, likeButton, downloadButton}) {
        member->setTranslatesAutoresizingMaskIntoConstraints(false);
        infoView->addSubview(member);
    }

    ui::View& card = *cardView;
    ui::View& bar = *infoView;
    // Activated once every view has its parent, since a constraint between views needs a common
    // ancestor. The buttons, their gap and the right margin take 32 + 12 + 32 + 8 = 84 points and
    // the left margin 8, so a tile 173 wide leaves the count 173 - 92 = 81.
    ui::LayoutConstraint::activate({
        card.topAnchor().constraintEqualTo(content.topAnchor()),
        card.leadingAnchor().constraintEqualTo(content.leadingAnchor()),
        card.trailingAnchor().constraintEqualTo(content.trailingAnchor()),
        card.bottomAnchor().constraintEqualTo(content.bottomAnchor()),

        imageView->topAnchor().constraintEqualTo(card.topAnchor()),
        imageView->leadingAnchor().constraintEqualTo(card.leadingAnchor()),
        imageView->trailingAnchor().constraintEqualTo(card.trailingAnchor()),
        imageView->bottomAnchor().constraintEqualTo(card.bottomAnchor()),

        bar.leadingAnchor().constraintEqualTo(card.leadingAnchor()),
        bar.trailingAnchor().constraintEqualTo(card.trailingAnchor()),
        bar.bottomAnchor().constraintEqualTo(card.bottomAnchor()),
        bar.heightAnchor().constraintEqualToConstant(44),

        likesLabel->centerYAnchor().constraintEqualTo(bar.centerYAnchor()),
        // The count may reach the heart's frame: the heart is drawn well inside it, and the room
        // a ten-digit count needs is kept.
        likesLabel->leadingAnchor().constraintEqualTo(bar.leadingAnchor(), 8),
        likesLabel->trailingAnchor().constraintLessThanOrEqualTo(likeButton->leadingAnchor()),
        downloadButton->centerYAnchor().constraintEqualTo(bar.centerYAnchor()),
        downloadButton->trailingAnchor().constraintEqualTo(bar.trailingAnchor(), -8),
        downloadButton->widthAnchor().constraintEqualToConstant(32),
        downloadButton->heightAnchor().constraintEqualToConstant(32),
        likeButton->centerYAnchor().constraintEqualTo(bar.centerYAnchor()),
        // 12 pt apart, so that each 32 pt button takes a finger's 44 pt without its neighbour's.
        likeButton->trailingAnchor().constraintEqualTo(downloadButton->leadingAnchor(), -12),
        likeButton->widthAnchor().constraintEqualToConstant(32),
        likeButton->heightAnchor().constraintEqualToConstant(32),
    });
}

// Sets the heart for both states, as a reused cell still shows the previous wallpaper's. The
// callbacks are left alone: whoever hands out the cell must replace them too, or a tap would act
// on the earlier wallpaper.
void LibraryWallpaperCell::configure(const WallpaperItem& wallpaper) {
    likesLabel->setText(std::to_string(wallpaper.likesCount()));
    likeButton->setImage(ui::Image::systemName(wallpaper.isLiked ? "heart.fill" : "heart"));
}

void LibraryWallpaperCell::likeButtonTapped() {
    // Calling an empty std::function throws std::bad_function_call, so a cell whose callback is
    // unset or cleared ignores the tap.
    if (onLike) onLike();
}

void LibraryWallpaperCell::downloadButtonTapped() {
    if (onDownload) onDownload();
}

} // namespace WallpaperLibrary
