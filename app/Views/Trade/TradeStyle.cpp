/*
 * Builds the small views that the trade screens are assembled from and applies their shared
 * colours, fonts and corners. Each make function returns a new, parentless view, which the caller
 * adds to its own hierarchy and constrains. Two functions work on views they are given instead:
 * addListAboveBar arranges a list over a bar, and showOriginalPrice fills or empties a label. No
 * state is kept between calls.
 */
#include "Views/Trade/TradeStyle.h"

#include "Constants/AppColors.h"
#include "Utils/NumberText.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/Anchors.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/text/AttributedString.h"

namespace Trade {

std::shared_ptr<ui::Label> makeLabel(double size, ui::FontWeight weight, const ui::Color& color, int lines) {
    auto label = std::make_shared<ui::Label>();
    label->setFont(ui::Font::systemFont(size, weight));
    label->setTextColor(color);
    label->setNumberOfLines(lines);
    return label;
}

std::shared_ptr<ui::View> makeCard(double cornerRadius) {
    auto card = std::make_shared<ui::View>();
    card->setBackgroundColor(AppColors::darkSurface());
    card->layer().setCornerRadius(cornerRadius);
    return card;
}

std::shared_ptr<ui::ImageView> makeSymbolView(const std::string& symbol, const ui::Color& tint,
                                              const ui::Color* background, double cornerRadius) {
    auto imageView = std::make_shared<ui::ImageView>();
    imageView->setImage(ui::Image::systemName(symbol));
    imageView->setTintColor(tint);
    imageView->setContentMode(ui::ContentMode::ScaleAspectFit);
    if (background) imageView->setBackgroundColor(*background);
    // Clipping goes with the radius because an image is drawn over the view's background and could
    // otherwise reach past the rounded corners. A radius of 0 leaves both settings alone.
    if (cornerRadius > 0) {
        imageView->layer().setCornerRadius(cornerRadius);
        imageView->setClipsToBounds(true);
    }
    return imageView;
}

std::shared_ptr<ui::Button> makeFilledButton(const std::string& title, double fontSize, double cornerRadius) {
    auto button = std::make_shared<ui::Button>(ui::ButtonType::System);
    button->setTitle(title);
    button->titleLabel().setFont(ui::Font::systemFont(fontSize, ui::FontWeight::Semibold));
    // A system button draws its title in the tint colour, so this line is what makes the title
    // white.
    button->setTintColor(ui::Color::white());
    button->setBackgroundColor(AppColors::primaryDark());
    button->layer().setCornerRadius(cornerRadius);
    return button;
}

std::shared_ptr<ui::View> makeBottomBar() {
    auto bar = std::make_shared<ui::View>();
    bar->setBackgroundColor(AppColors::darkSurface());
    bar->layer().setBorderWidth(1);
    bar->layer().setBorderColor(AppColors::border());
    return bar;
}

void addListAboveBar(ui::View& root, const std::shared_ptr<ui::View>& list, const std::shared_ptr<ui::View>& bar,
                     double barHeight) {
    // Both views must be in root before the constraints are activated, since constraints can only
    // join views with a common ancestor.
    root.addSubview(list);
    root.addSubview(bar);
    list->setTranslatesAutoresizingMaskIntoConstraints(false);
    bar->setTranslatesAutoresizingMaskIntoConstraints(false);
    // The list has no height of its own: it gets what the bar leaves. In a safe area 700 points
    // tall with a barHeight of 60, the list is 640 points tall.
    ui::LayoutConstraint::activate({
        list->topAnchor().constraintEqualTo(root.safeAreaLayoutGuide().topAnchor()),
        list->leadingAnchor().constraintEqualTo(root.leadingAnchor()),
        list->trailingAnchor().constraintEqualTo(root.trailingAnchor()),
        list->bottomAnchor().constraintEqualTo(bar->topAnchor()),
        bar->leadingAnchor().constraintEqualTo(root.leadingAnchor()),
        bar->trailingAnchor().constraintEqualTo(root.trailingAnchor()),
        bar->bottomAnchor().constraintEqualTo(root.safeAreaLayoutGuide().bottomAnchor()),
        bar->heightAnchor().constraintEqualToConstant(barHeight),
    });
}

std::shared_ptr<ui::View> makeClearHeader() {
    auto header = std::make_shared<ui::View>();
    header->setBackgroundColor(ui::Color::clear());
    return header;
}

void showOriginalPrice(ui::Label& label, std::optional<double> originalPrice, double price) {
    // Written as a negated "greater than" so that an equal price and a NaN both count as nothing
    // to strike. An original of 99 over a price of 79 is shown struck through; 79 over 79 empties
    // the label.
    if (!originalPrice || !(*originalPrice > price)) {
        label.setAttributedText(std::nullopt);
        label.setText("");
        return;
    }
    ui::TextAttributes struck;
    struck.strikethroughStyle = ui::UnderlineStyle::Single;
    label.setAttributedText(ui::AttributedString(priceText(*originalPrice), struck));
}

} // namespace Trade
