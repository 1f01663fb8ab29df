/*
 * Builds a text field and a cancel button as child views and relays their events to a weakly held
 * delegate. The field reports to a private adapter, which asks the bar for its delegate at each
 * call, so replacing the delegate needs no rewiring. Text, placeholder and responder calls go
 * straight to the field, which holds that state. Layout gives a visible cancel button its room
 * first and leaves the rest to the field.
 */
#include "platform/ui/controls/SearchBar.h"

#include <algorithm>

#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/drawing/GraphicsContext.h"

namespace ui {

namespace {
constexpr double fieldHeight = 36;
constexpr double sideMargin = 8;
constexpr double cancelGap = 8;
constexpr double iconSide = 28;
} // namespace

// Hands the field's delegate questions to the bar's delegate, under the bar's names.
class SearchBar::FieldDelegate final : public TextFieldDelegate {
public:
    // The bar owns this object, so it is held by plain reference; a shared pointer back would form
    // a cycle that is never freed.
    explicit FieldDelegate(SearchBar& bar) : bar_(bar) {}

    bool shouldBeginEditing(TextField&) override {
        auto d = bar_.delegate();
        // Without a delegate, or with one that has expired, the answer is yes, so the field stays
        // usable on its own. The other questions about ending and changing text follow the same
        // rule.
        return !d || d->shouldBeginEditing(bar_);
    }
    void didBeginEditing(TextField&) override {
        if (auto d = bar_.delegate()) d->textDidBeginEditing(bar_);
    }
    bool shouldEndEditing(TextField&) override {
        auto d = bar_.delegate();
        return !d || d->shouldEndEditing(bar_);
    }
    void didEndEditing(TextField&) override {
        if (auto d = bar_.delegate()) d->textDidEndEditing(bar_);
    }
    bool shouldChangeCharactersIn(TextField&, TextRange range, const std::string& replacement) override {
        auto d = bar_.delegate();
        return !d || d->shouldChangeTextIn(bar_, range, replacement);
    }
    bool shouldReturn(TextField&) override {
        // Holds the bar for the length of the call, as the handler may drop its last other owner.
        // The pointer is null when no shared_ptr owns the bar, and then it keeps nothing alive.
        const auto keep = bar_.weak_from_this().lock();
        if (auto d = bar_.delegate()) d->searchButtonClicked(bar_);
        return true;
    }

private:
    SearchBar& bar_;
};

SearchBar::SearchBar() { init(); }
SearchBar::SearchBar(const Rect& frame) : View(frame) { init(); }
SearchBar::~SearchBar() = default;

void SearchBar::init() {
    setOpaque(false);
    field_ = std::make_shared<TextField>();
    field_->setBackgroundColor(Color::tertiarySystemFill());
    field_->layer().setCornerRadius(10);
    field_->setClearButtonMode(TextFieldViewMode::WhileEditing);
    field_->setReturnKeyType(ReturnKeyType::Search);
    field_->setKeyboardType(KeyboardType::Default);
    field_->setFont(Font::systemFont(17));
    auto magnifier = std::make_shared<ImageView>(Image::systemName("magnifyingglass", 15));
    magnifier->setContentMode(ContentMode::Center);
    magnifier->setTintColor(Color::secondaryLabel());
    magnifier->setFrame({0, 0, iconSide, iconSide});
    field_->setLeftView(magnifier);
    field_->setLeftViewMode(TextFieldViewMode::Always);
    // The member keeps the adapter alive as long as the bar, whatever kind of pointer the field
    // stores.
    fieldDelegate_ = std::make_shared<FieldDelegate>(*this);
    field_->setDelegate(fieldDelegate_);
    // Every user change, the clear button's included, reaches the delegate with the new text.
    field_->addAction(
        [this](Control&) {
            // Same keep-alive as in shouldReturn, needed because the lambda captures a raw this.
            // Capturing a shared pointer instead would make the bar own itself through its field.
            const auto keep = weak_from_this().lock();
            if (auto d = delegate()) d->textDidChange(*this, field_->text());
        },
        ControlEvent::EditingChanged);
    addSubview(field_);

    cancel_ = std::make_shared<Button>(ButtonType::System);
    cancel_->setTitle("取消");
    // Must match the initial false of showsCancel_, because setShowsCancelButton returns early
    // when the flag does not change.
    cancel_->setHidden(true);
    cancel_->addAction(
        [this](Control&) {
            const auto keep = weak_from_this().lock();
            if (auto d = delegate()) d->cancelButtonClicked(*this);
        },
        ControlEvent::TouchUpInside);
    addSubview(cancel_);
}

std::string SearchBar::text() const { return field_->text(); }
void SearchBar::setText(const std::string& text) { field_->setText(text); }
std::string SearchBar::placeholder() const { return field_->placeholder(); }
void SearchBar::setPlaceholder(const std::string& placeholder) { field_->setPlaceholder(placeholder); }

void SearchBar::setSearchBarStyle(SearchBarStyle style) {
    style_ = style;
    setNeedsDisplay();
}

void SearchBar::setBarTintColor(std::optional<Color> color) {
    barTint_ = color;
    setNeedsDisplay();
}

void SearchBar::setShowsCancelButton(bool shows, bool /*animated*/) {
    if (showsCancel_ == shows) return;
    showsCancel_ = shows;
    cancel_->setHidden(!shows);
    // The field's width depends on whether the button shows, so hiding the button alone would
    // leave a gap.
    setNeedsLayout();
}

bool SearchBar::becomeFirstResponder() { return field_->becomeFirstResponder(); }
bool SearchBar::resignFirstResponder() { return field_->resignFirstResponder(); }
bool SearchBar::isFirstResponder() const { return field_->isFirstResponder(); }

Size SearchBar::intrinsicContentSize() const { return {noIntrinsicMetric, defaultHeight}; }

void SearchBar::layoutSubviews() {
    View::layoutSubviews();
    const Rect b = bounds();
    double right = b.maxX() - sideMargin;
    if (showsCancel_) {
        const Size s = cancel_->intrinsicContentSize();
        cancel_->setFrame({right - s.width, b.minY() + (b.size.height - s.height) / 2, s.width, s.height});
        // In a bar 320 wide from 0, right starts at 312; a button 40 wide moves it to 264, and the
        // field then spans 8 to 264.
        right -= s.width + cancelGap;
    }
    // A bar lower than the field's usual height shrinks the field instead of letting it stick out.
    // The width below is likewise held at 0 when the button and margins use up the room.
    const double h = std::min(fieldHeight, b.size.height);
    field_->setFrame({b.minX() + sideMargin, b.minY() + (b.size.height - h) / 2, std::max(0.0, right - b.minX() - sideMargin), h});
}

void SearchBar::draw(GraphicsContext& context, const Rect&) {
    // The minimal style draws no bar; the others a bar in the tint, or the grouped grey.
    if (style_ == SearchBarStyle::Minimal && !barTint_) return;
    context.setFillColor(barTint_.value_or(Color::systemBackground()));
    context.fill(bounds());
}

} // namespace ui
