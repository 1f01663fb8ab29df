/*
 * Shows one product of the mall as a card whose picture arrives later than its texts. The
 * constructor builds the layout once; configure then fills in the texts, puts up the gift symbol
 * and starts a fetch whose callback swaps the picture in. imageFetch holds the fetch of the
 * current product, and whatever ends that product's stay in the cell cancels it, since the
 * callback reaches the cell through a bare pointer.
 */
#include "Views/Points/PointsProductCell.h"

#include <string>
#include <vector>

#include "Views/Points/PointsProduct.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/ConstraintMaker.h"
#include "platform/ui/layout/StackView.h"
#include "platform/ui/views/Window.h"

namespace PointsMall {

namespace {
constexpr const char* placeholderSymbol = "gift";
constexpr double pictureHeight = 80;
} // namespace

// stackView is built from the other three views, so they have to stay declared before it in the
// class: members are initialised in the order of their declaration, not in the order written here.
PointsProductCell::PointsProductCell()
    : imageView(std::make_shared<ui::ImageView>()),
      nameLabel(std::make_shared<ui::Label>()),
      pointsLabel(std::make_shared<ui::Label>()),
      stackView(
          std::make_shared<ui::StackView>(std::vector<std::shared_ptr<ui::View>>{imageView, nameLabel, pointsLabel})) {
    setupUI();
}

PointsProductCell::~PointsProductCell() {
    if (imageFetch) imageFetch->cancel();
}

void PointsProductCell::setupUI() {
    contentView().setBackgroundColor(ui::Color::systemGray5());
    contentView().layer().setCornerRadius(12);
    imageView->setContentMode(ui::ContentMode::ScaleAspectFit);
    imageView->setTintColor(ui::Color::systemBlue());
    imageView->setImage(ui::Image::systemName(placeholderSymbol));
    nameLabel->setFont(ui::Font::systemFont(14, ui::FontWeight::Medium));
    nameLabel->setTextColor(ui::Color::label());
    nameLabel->setNumberOfLines(2);
    pointsLabel->setFont(ui::Font::boldSystemFont(16));
    pointsLabel->setTextColor(ui::Color::systemBlue());
    stackView->setAxis(ui::LayoutAxis::Vertical);
    stackView->setSpacing(8);
    contentView().addSubview(stackView);

    // Two lines of name fill the card: the picture gives way a little rather than the text.
    imageView->snp().makeConstraints(
        [](ui::ConstraintMaker& make) { make.height.equalTo(pictureHeight).priority(ui::ConstraintPriority::high); });
    // The height's lower priority is not enough by itself: an image view also resists being
    // squeezed below its image's own size, so that resistance is lowered as well.
    imageView->setContentCompressionResistancePriority(ui::ConstraintPriority::low, ui::LayoutAxis::Vertical);
    nameLabel->setContentCompressionResistancePriority(ui::ConstraintPriority::required, ui::LayoutAxis::Vertical);
    pointsLabel->setContentCompressionResistancePriority(ui::ConstraintPriority::required, ui::LayoutAxis::Vertical);
    stackView->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.top.bottom.equalToSuperview().inset(12);
        make.leading.trailing.equalToSuperview().inset(8);
    });
}

void PointsProductCell::configure(const PointsProduct& product) {
    nameLabel->setText(product.name);
    pointsLabel->setText(std::to_string(product.points) + " 积分");
    // configure may run twice without prepareForReuse in between. Without the cancel here, the
    // earlier product's picture could arrive late and replace the new one.
    if (imageFetch) imageFetch->cancel();
    imageFetch.reset();
    // This comes before the early return, so a product with no picture, or with an empty string
    // for one, does not keep the picture of the product before it.
    imageView->setImage(ui::Image::systemName(placeholderSymbol));
    if (!product.imageUrl || product.imageUrl->empty()) return;
    // Decoded for the card's width (half the screen at most) and the picture's height. The fetch
    // ends with this cell or with its next product, so it may hold the cell plainly.
    const core::Size shown{ui::Screen::main().bounds.width() / 2, pictureHeight};
    // The fetcher takes pixels, not points: on a screen 390 points wide, shown is 195 by 80
    // points, which a scale of 3 turns into 585 by 240 pixels.
    imageFetch = ui::ImageFetcher::shared().fetch(*product.imageUrl, ui::Screen::main().pixels(shown),
                                                  [this](std::shared_ptr<ui::Image> image) {
                                                      // A null image means no picture came, and the gift
                                                      // symbol set above stays.
                                                      if (image) imageView->setImage(std::move(image));
                                                  });
}

void PointsProductCell::prepareForReuse() {
    ui::CollectionViewCell::prepareForReuse();
    if (imageFetch) imageFetch->cancel();
    imageFetch.reset();
    imageView->setImage(ui::Image::systemName(placeholderSymbol));
}

} // namespace PointsMall
