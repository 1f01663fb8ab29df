#include "Views/Post/PostImageSelectorCell.h"

#include "Constants/AppColors.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/Anchors.h"

namespace PostEditor {

PostImageSelectorCell::PostImageSelectorCell()
    : imageView(std::make_shared<ui::ImageView>()),
      deleteButton(std::make_shared<ui::Button>(ui::ButtonType::System)) {
    setupUI();
}

PostImageSelectorCell::~PostImageSelectorCell() = default;

void PostImageSelectorCell::setupUI() {
    ui::View& content = contentView();
    imageView->setContentMode(ui::ContentMode::ScaleAspectFill);
    imageView->setClipsToBounds(true);
    imageView->layer().setCornerRadius(8);
    imageView->setTranslatesAutoresizingMaskIntoConstraints(false);
    content.addSubview(imageView);

    deleteButton->setImage(ui::Image::systemName("xmark.circle.fill"));
    deleteButton->setTintColor(AppColors::danger());
    deleteButton->setTranslatesAutoresizingMaskIntoConstraints(false);
    content.addSubview(deleteButton);

    ui::LayoutConstraint::activate({
        imageView->topAnchor().constraintEqualTo(content.topAnchor()),
        imageView->leadingAnchor().constraintEqualTo(content.leadingAnchor()),
        imageView->trailingAnchor().constraintEqualTo(content.trailingAnchor()),
        imageView->bottomAnchor().constraintEqualTo(content.bottomAnchor()),
        // Inside the picture's corner, its middle 22 pt from the top and the right: the touches a
        // finger's 44 pt around it land within the cell, which takes none past its own edges.
        deleteButton->topAnchor().constraintEqualTo(content.topAnchor(), 10),
        deleteButton->trailingAnchor().constraintEqualTo(content.trailingAnchor(), -10),
        deleteButton->widthAnchor().constraintEqualToConstant(24),
        deleteButton->heightAnchor().constraintEqualToConstant(24),
    });

    // The cell is owned by its list, so the action needs no guard beyond the button's own life.
    deleteButton->addAction([this](ui::Control&) { deleteTapped(); }, ui::ControlEvent::TouchUpInside);
}

void PostImageSelectorCell::configure(std::shared_ptr<ui::Image> image) { imageView->setImage(std::move(image)); }

void PostImageSelectorCell::deleteTapped() {
    if (onDelete) onDelete();
}

} // namespace PostEditor
