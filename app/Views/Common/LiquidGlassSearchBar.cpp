#include "Views/Common/LiquidGlassSearchBar.h"

#include <utility>

#include "Constants/AppColors.h"
#include "Constants/AppFonts.h"
#include "Views/Common/LiquidGlassView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/layout/Anchors.h"

LiquidGlassSearchBar::LiquidGlassSearchBar() : LiquidGlassSearchBar(ui::Rect{}) {}

LiquidGlassSearchBar::LiquidGlassSearchBar(const ui::Rect& frame)
    : ui::View(frame),
      glassView_(std::make_shared<LiquidGlassView>(LiquidGlassView::Style::subtle)),
      searchIcon_(std::make_shared<ui::ImageView>()),
      searchTextField_(std::make_shared<ui::TextField>()),
      clearButton_(std::make_shared<ui::Button>(ui::ButtonType::System))
{
    setupUI();
}

LiquidGlassSearchBar::~LiquidGlassSearchBar() = default;

void LiquidGlassSearchBar::setPlaceholder(std::optional<std::string> placeholder)
{
    placeholder_ = std::move(placeholder);
    searchTextField_->setPlaceholder(placeholder_.value_or(""));
}

const std::string& LiquidGlassSearchBar::text() const
{
    return searchTextField_->text();
}

void LiquidGlassSearchBar::setText(const std::string& text)
{
    searchTextField_->setText(text);
}

void LiquidGlassSearchBar::setupUI()
{
    glassView_->layer().setCornerRadius(12);
    glassView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    addSubview(glassView_);

    searchIcon_->setImage(ui::Image::systemName("magnifyingglass"));
    searchIcon_->setTintColor(AppColors::textTertiary());
    searchIcon_->setContentMode(ui::ContentMode::ScaleAspectFit);
    searchIcon_->setTranslatesAutoresizingMaskIntoConstraints(false);
    addSubview(searchIcon_);

    // The field and the button live inside the bar, so their actions never outlive it.
    searchTextField_->setPlaceholder(defaultPlaceholder);
    searchTextField_->setFont(AppFonts::body());
    searchTextField_->setTextColor(AppColors::textPrimary());
    searchTextField_->setBackgroundColor(ui::Color::clear());
    searchTextField_->setReturnKeyType(ui::ReturnKeyType::Search);
    searchTextField_->addAction([this](ui::Control&) { textChanged(); }, ui::ControlEvent::EditingChanged);
    searchTextField_->addAction([this](ui::Control&) { search(); }, ui::ControlEvent::EditingDidEndOnExit);
    searchTextField_->setTranslatesAutoresizingMaskIntoConstraints(false);
    addSubview(searchTextField_);

    clearButton_->setImage(ui::Image::systemName("xmark"), ui::ControlState::Normal);
    clearButton_->setTintColor(AppColors::textTertiary());
    clearButton_->setHidden(true);
    clearButton_->addAction([this](ui::Control&) { clearText(); }, ui::ControlEvent::TouchUpInside);
    clearButton_->setTranslatesAutoresizingMaskIntoConstraints(false);
    addSubview(clearButton_);

    layer().setCornerRadius(12);

    ui::LayoutConstraint::activate({
        glassView_->topAnchor().constraintEqualTo(topAnchor()),
        glassView_->leadingAnchor().constraintEqualTo(leadingAnchor()),
        glassView_->trailingAnchor().constraintEqualTo(trailingAnchor()),
        glassView_->bottomAnchor().constraintEqualTo(bottomAnchor()),
        searchIcon_->widthAnchor().constraintEqualToConstant(20),
        searchIcon_->heightAnchor().constraintEqualToConstant(20),
        searchIcon_->leadingAnchor().constraintEqualTo(leadingAnchor(), 16),
        searchIcon_->centerYAnchor().constraintEqualTo(centerYAnchor()),
        searchTextField_->leadingAnchor().constraintEqualTo(searchIcon_->trailingAnchor(), 12),
        searchTextField_->trailingAnchor().constraintEqualTo(clearButton_->leadingAnchor(), -8),
        searchTextField_->centerYAnchor().constraintEqualTo(centerYAnchor()),
        clearButton_->widthAnchor().constraintEqualToConstant(24),
        clearButton_->heightAnchor().constraintEqualToConstant(24),
        clearButton_->trailingAnchor().constraintEqualTo(trailingAnchor(), -16),
        clearButton_->centerYAnchor().constraintEqualTo(centerYAnchor()),
    });
}

void LiquidGlassSearchBar::textChanged()
{
    clearButton_->setHidden(searchTextField_->text().empty());
    if (onTextChange)
        onTextChange(searchTextField_->text());
}

void LiquidGlassSearchBar::search()
{
    if (onSearch)
        onSearch(searchTextField_->text());
}

void LiquidGlassSearchBar::clearText()
{
    searchTextField_->setText("");
    clearButton_->setHidden(true);
    if (onTextChange)
        onTextChange("");
}
