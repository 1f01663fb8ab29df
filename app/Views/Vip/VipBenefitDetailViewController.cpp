/*
 * Turns the benefit fields its opener sets into a centred column, in one pass when the view loads:
 * the constructor makes the views empty, setupViews copies the fields into them, and a field
 * changed after that no longer reaches the screen.
 */
#include "Views/Vip/VipBenefitDetailViewController.h"

#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/ConstraintMaker.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/layout/StackView.h"

VipBenefitDetailViewController::VipBenefitDetailViewController()
    : iconView(std::make_shared<ui::ImageView>()),
      titleLabel(std::make_shared<ui::Label>()),
      descriptionLabel(std::make_shared<ui::Label>()) {}

VipBenefitDetailViewController::~VipBenefitDetailViewController() = default;

void VipBenefitDetailViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupViews();
}

void VipBenefitDetailViewController::setupViews() {
    ui::View& root = *view();
    root.setBackgroundColor(ui::Color::systemBackground());
    setTitle(benefitTitle);

    // An opener can pass a symbol lookup's result straight in, since an empty pointer is replaced
    // here.
    iconView->setImage(benefitIcon ? benefitIcon : ui::Image::systemName("star.fill"));
    iconView->setTintColor(ui::Color::systemYellow());
    iconView->setContentMode(ui::ContentMode::ScaleAspectFit);

    titleLabel->setText(benefitTitle);
    titleLabel->setFont(ui::Font::boldSystemFont(22));
    titleLabel->setTextAlignment(ui::TextAlignment::Center);
    titleLabel->setNumberOfLines(0);

    descriptionLabel->setText(benefitDescription);
    descriptionLabel->setFont(ui::Font::systemFont(16));
    descriptionLabel->setTextColor(ui::Color::secondaryLabel());
    descriptionLabel->setTextAlignment(ui::TextAlignment::Center);
    descriptionLabel->setNumberOfLines(0);

    auto column =
        std::make_shared<ui::StackView>(std::vector<std::shared_ptr<ui::View>>{iconView, titleLabel, descriptionLabel});
    column->setAxis(ui::LayoutAxis::Vertical);
    column->setSpacing(20);
    // Centre alignment lets the three views keep their own widths instead of stretching to the
    // column, so the icon needs a fixed size and the labels a width limit below.
    column->setAlignment(ui::StackView::Alignment::Center);
    root.addSubview(column);
    column->snp().makeConstraints([&](ui::ConstraintMaker& make) {
        // Top and sides are pinned and the height follows the content; on a 375-point-wide page
        // the column is 335 wide.
        make.top.equalTo(root.safeAreaLayoutGuide().snp().top).offset(40);
        make.leading.trailing.equalToSuperview().inset(20);
    });
    iconView->snp().makeConstraints([](ui::ConstraintMaker& make) { make.size.equalTo(core::Size{80, 80}); });
    // Centred lines wrap within the column rather than running past its edges.
    for (const std::shared_ptr<ui::Label>& label : {titleLabel, descriptionLabel})
        label->snp().makeConstraints([](ui::ConstraintMaker& make) { make.width.lessThanOrEqualToSuperview(); });
}
