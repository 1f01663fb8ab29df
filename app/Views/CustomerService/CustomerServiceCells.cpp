/*
 * Builds the rows for frequent questions and for contact methods. Each cell creates and lays out
 * its subviews once, in its constructor, and configure only swaps the content. As configure sets
 * each text or image that varies by item, a cell can be configured again without keeping anything
 * of the item before.
 */
#include "Views/CustomerService/CustomerServiceCells.h"

#include "Constants/AppColors.h"
#include "Views/Common/IconTitleRow.h"
#include "Views/CustomerService/CustomerServiceViewController.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/ConstraintMaker.h"

namespace CustomerService {

FAQCell::FAQCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)),
      questionLabel(std::make_shared<ui::Label>()) {
    setBackgroundColor(AppColors::surface());
    setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    questionLabel->setFont(ui::Font::systemFont(16));
    questionLabel->setTextColor(AppColors::textPrimary());
    questionLabel->setNumberOfLines(1);
    contentView().addSubview(questionLabel);
    // The label is centred with no top or bottom constraint, so its text does not drive the row
    // height. The insets are uneven, 16 leading and 40 trailing: a content view 320 wide leaves
    // 264 for the question.
    questionLabel->snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.leading.equalToSuperview().offset(16);
        make.trailing.equalToSuperview().offset(-40);
        make.centerY.equalToSuperview();
    });
}

FAQCell::~FAQCell() = default;

void FAQCell::configure(const FAQItem& item) { questionLabel->setText(item.question); }

CustomerServiceCell::CustomerServiceCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)),
      iconView(std::make_shared<ui::ImageView>()),
      titleLabel(std::make_shared<ui::Label>()),
      subtitleLabel(std::make_shared<ui::Label>()) {
    setBackgroundColor(AppColors::surface());
    setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    // The helper does the placing; the cell keeps its own pointers to the three views so that
    // configure can reach them.
    layoutIconTitleRow(contentView(), *iconView, *titleLabel, *subtitleLabel);
}

CustomerServiceCell::~CustomerServiceCell() = default;

void CustomerServiceCell::configure(const ContactMethod& method) {
    iconView->setImage(ui::Image::systemName(method.icon));
    titleLabel->setText(method.title);
    subtitleLabel->setText(method.subtitle);
}

} // namespace CustomerService
