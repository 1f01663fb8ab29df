/*
 * Draws one tile of the topic strip: an icon, the topic's name and its post count, stacked in a
 * card that fills the cell. The views are built and constrained once, at construction, and
 * configure afterwards changes nothing but the two texts. A reused tile therefore keeps its layout
 * and icon while both of its texts are replaced.
 */
#include "Views/Community/TopicItemCell.h"

#include "Constants/AppColors.h"
#include "Constants/AppFonts.h"
#include "Models/PostModels.h"
#include "Views/Common/TechCardView.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/Anchors.h"

namespace CommunityScreen {

// Goes through the other constructor, so setupUI still runs exactly once.
TopicItemCell::TopicItemCell() : TopicItemCell(ui::Rect{}) {}

TopicItemCell::TopicItemCell(const ui::Rect& frame)
    : ui::CollectionViewCell(frame),
      containerView(std::make_shared<TechCardView>(TechCardView::Style::normal)),
      iconImageView(std::make_shared<ui::ImageView>()),
      nameLabel(std::make_shared<ui::Label>()),
      countLabel(std::make_shared<ui::Label>()) {
    setupUI();
}

TopicItemCell::~TopicItemCell() = default;

void TopicItemCell::setupUI() {
    ui::View& content = contentView();
    containerView->setTranslatesAutoresizingMaskIntoConstraints(false);
    content.addSubview(containerView);

    iconImageView->setBackgroundColor(AppColors::cyberCyan().withAlphaComponent(0.2));
    iconImageView->layer().setCornerRadius(10);
    // Without clipping, the rounded corners would shape the background but not the image drawn
    // over it.
    iconImageView->setClipsToBounds(true);
    iconImageView->setContentMode(ui::ContentMode::ScaleAspectFit);
    iconImageView->setImage(ui::Image::systemName("tag.fill"));
    iconImageView->setTintColor(AppColors::cyberCyan());
    iconImageView->setTranslatesAutoresizingMaskIntoConstraints(false);
    containerView->addSubview(iconImageView);

    nameLabel->setFont(AppFonts::caption());
    nameLabel->setTextColor(AppColors::textPrimary());
    nameLabel->setTextAlignment(ui::TextAlignment::Center);
    // One line keeps the tile's height fixed; a name too long for it is cut short.
    nameLabel->setNumberOfLines(1);
    nameLabel->setTranslatesAutoresizingMaskIntoConstraints(false);
    containerView->addSubview(nameLabel);

    countLabel->setFont(AppFonts::small());
    countLabel->setTextColor(AppColors::textTertiary());
    countLabel->setTextAlignment(ui::TextAlignment::Center);
    countLabel->setTranslatesAutoresizingMaskIntoConstraints(false);
    containerView->addSubview(countLabel);

    // Down a 96-point tile, the icon ends at 12 + 40 = 52 and the name starts at 58. The count
    // must end by 92, which leaves 34 points for the two lines of text and the 2 between them.
    // That last limit is an upper bound, so smaller text leaves space below instead of stretching
    // a label.
    ui::LayoutConstraint::activate({
        containerView->topAnchor().constraintEqualTo(content.topAnchor()),
        containerView->leadingAnchor().constraintEqualTo(content.leadingAnchor()),
        containerView->trailingAnchor().constraintEqualTo(content.trailingAnchor()),
        containerView->bottomAnchor().constraintEqualTo(content.bottomAnchor()),
        iconImageView->topAnchor().constraintEqualTo(containerView->topAnchor(), 12),
        iconImageView->centerXAnchor().constraintEqualTo(containerView->centerXAnchor()),
        iconImageView->widthAnchor().constraintEqualToConstant(40),
        iconImageView->heightAnchor().constraintEqualToConstant(40),
        nameLabel->topAnchor().constraintEqualTo(iconImageView->bottomAnchor(), 6),
        nameLabel->leadingAnchor().constraintEqualTo(containerView->leadingAnchor(), 4),
        nameLabel->trailingAnchor().constraintEqualTo(containerView->trailingAnchor(), -4),
        countLabel->topAnchor().constraintEqualTo(nameLabel->bottomAnchor(), 2),
        countLabel->centerXAnchor().constraintEqualTo(containerView->centerXAnchor()),
        countLabel->bottomAnchor().constraintLessThanOrEqualTo(containerView->bottomAnchor(), -4),
    });
}

// Writes both labels on each call, so nothing of the tile's last topic remains. A count of 12
// reads "12篇", a real zero "0篇" and a missing one "--篇".
void TopicItemCell::configure(const TopicItem& topic) {
    nameLabel->setText(topic.name);
    // A count the server left out is not known: "--", never 0.
    countLabel->setText((topic.postCount ? std::to_string(*topic.postCount) : std::string("--")) + "篇");
}

} // namespace CommunityScreen
