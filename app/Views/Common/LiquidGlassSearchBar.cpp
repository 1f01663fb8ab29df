/*
 * Combines a magnifier icon, a text field and a clear button on a glass background, and reports
 * typing and searching to callbacks. The text field is the one holder of the text: the bar's
 * getter and setter pass through to it. Edits by the user arrive as control events, which update
 * the clear button and then notify the owner. The clear button takes its own path, emptying the
 * field and reporting the empty text directly.
 */
#include "Views/Common/LiquidGlassSearchBar.h"

#include <utility>

#include "Constants/AppColors.h"
#include "Constants/AppFonts.h"
#include "Views/Common/LiquidGlassView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/Anchors.h"

LiquidGlassSearchBar::LiquidGlassSearchBar() : LiquidGlassSearchBar(ui::Rect{}) {}

LiquidGlassSearchBar::LiquidGlassSearchBar(const ui::Rect& frame)
    : ui::View(frame),
      glassView(std::make_shared<LiquidGlassView>(LiquidGlassView::Style::subtle)),
      searchIcon(std::make_shared<ui::ImageView>()),
      searchTextField(std::make_shared<ui::TextField>()),
      clearButton(std::make_shared<ui::Button>(ui::ButtonType::System)) {
    setupUI();
}

LiquidGlassSearchBar::~LiquidGlassSearchBar() = default;

void LiquidGlassSearchBar::setPlaceholder(std::optional<std::string> placeholder) {
    placeholderText = std::move(placeholder);
    // No placeholder shows as an empty one; it does not bring back the default, which is applied
    // only during setup.
    searchTextField->setPlaceholder(placeholderText.value_or(""));
}

const std::string& LiquidGlassSearchBar::text() const { return searchTextField->text(); }

void LiquidGlassSearchBar::setText(const std::string& text) { searchTextField->setText(text); }

void LiquidGlassSearchBar::setupUI() {
    // The same radius goes on the bar's own layer below; change both together so that the two
    // outlines match.
    glassView->layer().setCornerRadius(12);
    LiquidGlassView::fill(*this, glassView);

    searchIcon->setImage(ui::Image::systemName("magnifyingglass"));
    searchIcon->setTintColor(AppColors::textTertiary());
    searchIcon->setContentMode(ui::ContentMode::ScaleAspectFit);
    searchIcon->setTranslatesAutoresizingMaskIntoConstraints(false);
    addSubview(searchIcon);

    // The field and the button live inside the bar, so their actions never outlive it.
    searchTextField->setPlaceholder(defaultPlaceholder);
    searchTextField->setFont(AppFonts::body());
    searchTextField->setTextColor(AppColors::textPrimary());
    // A clear background lets the glass show through the field.
    searchTextField->setBackgroundColor(ui::Color::clear());
    searchTextField->setReturnKeyType(ui::ReturnKeyType::Search);
    searchTextField->addAction([this](ui::Control&) { textChanged(); }, ui::ControlEvent::EditingChanged);
    // This event comes from the return key, so ending the edit by moving focus elsewhere does not
    // start a search.
    searchTextField->addAction([this](ui::Control&) { search(); }, ui::ControlEvent::EditingDidEndOnExit);
    searchTextField->setTranslatesAutoresizingMaskIntoConstraints(false);
    addSubview(searchTextField);

    clearButton->setImage(ui::Image::systemName("xmark"), ui::ControlState::Normal);
    clearButton->setTintColor(AppColors::textTertiary());
    // The field starts empty, so there is nothing to clear yet.
    clearButton->setHidden(true);
    clearButton->addAction([this](ui::Control&) { clearText(); }, ui::ControlEvent::TouchUpInside);
    clearButton->setTranslatesAutoresizingMaskIntoConstraints(false);
    addSubview(clearButton);

    layer().setCornerRadius(12);

    // The field has no width of its own and takes what is left: 16 + 20 + 12 = 48 points go on the
    // left and 8 + 24 + 16 = 48 on the right, so a bar 300 wide gives it 204. The clear button
    // keeps its place while hidden, so the field doesn't change width as the button comes and
    // goes.
    ui::LayoutConstraint::activate({
        searchIcon->widthAnchor().constraintEqualToConstant(20),
        searchIcon->heightAnchor().constraintEqualToConstant(20),
        searchIcon->leadingAnchor().constraintEqualTo(leadingAnchor(), 16),
        searchIcon->centerYAnchor().constraintEqualTo(centerYAnchor()),
        searchTextField->leadingAnchor().constraintEqualTo(searchIcon->trailingAnchor(), 12),
        searchTextField->trailingAnchor().constraintEqualTo(clearButton->leadingAnchor(), -8),
        searchTextField->centerYAnchor().constraintEqualTo(centerYAnchor()),
        clearButton->widthAnchor().constraintEqualToConstant(24),
        clearButton->heightAnchor().constraintEqualToConstant(24),
        clearButton->trailingAnchor().constraintEqualTo(trailingAnchor(), -16),
        clearButton->centerYAnchor().constraintEqualTo(centerYAnchor()),
    });
}

void LiquidGlassSearchBar::textChanged() {
    // Runs on each edit, so deleting the last character by hand hides the button just as clearing
    // does.
    clearButton->setHidden(searchTextField->text().empty());
    if (onTextChange) onTextChange(searchTextField->text());
}

void LiquidGlassSearchBar::search() {
    // Empty text is passed on too; the owner decides what an empty search means.
    if (onSearch) onSearch(searchTextField->text());
}

void LiquidGlassSearchBar::clearText() {
    searchTextField->setText("");
    // Hides the button and notifies here instead of counting on the field to send a change event
    // for text set in code. The search callback is not run, so an owner showing results must react
    // to the empty text.
    clearButton->setHidden(true);
    if (onTextChange) onTextChange("");
}
