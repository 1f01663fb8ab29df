/*
 * Styles a row's icon and two labels, then ties them to the content view with one vertical chain
 * through the labels, while the icon only centres itself beside them.
 */
#include "Views/Common/IconTitleRow.h"

#include "Constants/AppColors.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/ConstraintMaker.h"

void layoutIconTitleRow(ui::View& content, ui::ImageView& icon, ui::Label& title, ui::Label& subtitle) {
    icon.setContentMode(ui::ContentMode::ScaleAspectFit);
    icon.setTintColor(AppColors::primary());
    content.addSubview(icon.shared_from_this());
    // Pinning to the superview needs one, so each view is added before its constraints are made.
    icon.snp().makeConstraints([](ui::ConstraintMaker& make) {
        make.size.equalTo(core::Size{28, 28});
        make.leading.equalToSuperview().offset(16);
        make.centerY.equalToSuperview();
    });

    title.setFont(ui::Font::systemFont(16, ui::FontWeight::Medium));
    title.setTextColor(AppColors::textPrimary());
    content.addSubview(title.shared_from_this());
    title.snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading.equalTo(icon.snp().trailing).offset(12);
        make.top.equalToSuperview().offset(12);
    });

    subtitle.setFont(ui::Font::systemFont(12));
    subtitle.setTextColor(AppColors::textTertiary());
    content.addSubview(subtitle.shared_from_this());
    // This closes the chain from top to bottom: the content's height becomes both labels' heights
    // plus 12 + 2 + 12 = 26 points, so a taller font makes a taller row.
    subtitle.snp().makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading.equalTo(title.snp().leading);
        make.top.equalTo(title.snp().bottom).offset(2);
        make.bottom.equalToSuperview().offset(-12);
    });
}
