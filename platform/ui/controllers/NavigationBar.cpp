/*
 * Turns a navigation item into a row of views under the status bar. setItems stores the item and
 * calls rebuild, which drops the old item views and makes new ones; layoutSubviews then places
 * them from both edges inward and leaves the title what remains. Changes to the item or its bar
 * button items come back through change handlers that run rebuild again. Colours take another
 * path: setters write appearance_ or contentBackground_, and applyAppearance derives the fill, the
 * light or dark style and the title's look. The top item is held as a raw pointer, so a caller
 * must replace it through setItems before it dies.
 */
#include "platform/ui/controllers/NavigationBar.h"

#include <algorithm>
#include <optional>

#include "platform/ui/controllers/BarButtonItem.h"
#include "platform/ui/controllers/NavigationItem.h"
#include "platform/ui/drawing/ReadingStyle.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/drawing/GraphicsContext.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/views/Window.h"

namespace ui {

namespace {

constexpr double sideMargin = 8;
constexpr double itemSpacing = 8;
// Two neighbouring items stand at least this far apart, middle to middle, so that each takes a
// finger's touches without its neighbour's (two 20 pt symbols 8 pt apart could not).
constexpr double fingerRoom = 44;

// The room left between two neighbouring items `a` and `b` wide.
double spacingBetween(double a, double b) { return std::max(itemSpacing, fingerRoom - (a + b) / 2); }
constexpr double titleFontSize = 17;
constexpr double itemFontSize = 17;

// A font in the attributes is used whole; the default size and weight are not mixed into it.
Font titleFont(const TextAttributes& attributes) {
    return attributes.font ? *attributes.font : Font::systemFont(titleFontSize, FontWeight::Semibold);
}

} // namespace

NavigationBar::NavigationBar() {
    titleLabel_ = std::make_shared<Label>();
    titleLabel_->setTextAlignment(TextAlignment::Center);
    titleLabel_->setLineBreakMode(LineBreakMode::ByTruncatingTail);
    titleLabel_->setNumberOfLines(1);
    addSubview(titleLabel_);
    // Comes after the label is made, because applyAppearance dereferences titleLabel_.
    applyAppearance();
}

NavigationBar::~NavigationBar() = default;

void NavigationBar::setStandardAppearance(NavigationBarAppearance appearance) {
    appearance_ = std::move(appearance);
    applyAppearance();
}

void NavigationBar::setBarTintColor(std::optional<Color> color) {
    appearance_.backgroundColor = color;
    applyAppearance();
}

void NavigationBar::setTitleTextAttributes(TextAttributes attributes) {
    appearance_.titleTextAttributes = std::move(attributes);
    applyAppearance();
}

void NavigationBar::setShadowColor(std::optional<Color> color) {
    appearance_.shadowColor = color;
    // The shadow colour is read in draw alone, so a redraw is enough and no layout is asked for.
    setNeedsDisplay();
}

void NavigationBar::setContentBackgroundColor(std::optional<Color> color) {
    // The navigation controller calls this from its layout pass, and applyAppearance asks for
    // layout again, so an unchanged colour has to stop here.
    if (color == contentBackground_) return;
    contentBackground_ = color;
    applyAppearance();
}

void NavigationBar::applyAppearance() {
    // The appearance's own background wins over the colour of the screen below. With neither, the
    // system background is used and the style stays Unspecified, so no light or dark look is
    // forced on the title and items.
    const std::optional<Color> fill = appearance_.backgroundColor ? appearance_.backgroundColor : contentBackground_;
    setBackgroundColor(fill.value_or(Color::systemBackground()));
    setOverrideUserInterfaceStyle(fill ? styleReadingOn(*fill) : UserInterfaceStyle::Unspecified);
    titleLabel_->setFont(titleFont(appearance_.titleTextAttributes));
    titleLabel_->setTextColor(appearance_.titleTextAttributes.foregroundColor ? *appearance_.titleTextAttributes.foregroundColor
                                                                             : Color::label());
    setNeedsLayout();
    setNeedsDisplay();
}

void NavigationBar::setItems(NavigationItem* topItem, std::optional<std::string> backTitle, bool) {
    topItem_ = topItem;
    backTitle_ = std::move(backTitle);
    if (topItem_) {
        std::weak_ptr<View> weak = weak_from_this();
        NavigationItem* item = topItem_;
        // An item that has been replaced still carries this handler. The captured pointer is
        // compared with topItem_ and not dereferenced, so a change to an old item does not rebuild
        // the bar.
        topItem_->setChangeHandler([weak, item] {
            auto self = std::static_pointer_cast<NavigationBar>(weak.lock());
            if (self && self->topItem_ == item) self->rebuild();
        });
    }
    rebuild();
}

// The button is kept once made and merely taken out of the bar when it should not show, so having
// a superview is what tells that it is showing. The swipe back relies on this answer too.
Button* NavigationBar::backButton() const { return backButton_ && backButton_->superview() ? backButton_.get() : nullptr; }

// Items are matched by address. Spaces and items with a custom view get no entry in itemButtons_,
// so they give null.
Button* NavigationBar::buttonFor(const BarButtonItem& item) const {
    for (const auto& [shown, button] : itemButtons_) {
        if (shown == &item) return button.get();
    }
    return nullptr;
}

std::shared_ptr<View> NavigationBar::makeItemView(const std::shared_ptr<BarButtonItem>& item) {
    std::weak_ptr<View> weakBar = weak_from_this();
    std::weak_ptr<BarButtonItem> weakItem = item;
    // Set before the early returns below, so that changes to spaces and custom-view items rebuild
    // the bar as well.
    item->setChangeHandler([weakBar] {
        if (auto self = std::static_pointer_cast<NavigationBar>(weakBar.lock())) self->rebuild();
    });
    if (item->customView()) return item->customView();
    if (item->isSpace()) return std::make_shared<View>(Rect(0, 0, item->width(), 0));
    auto button = std::make_shared<Button>(ButtonType::System);
    const std::shared_ptr<Image> image = item->displayImage();
    if (image) button->setImage(image);
    const std::string title = item->displayTitle();
    // An image alone is enough, but an item with neither image nor title still gets its empty
    // title set.
    if (!title.empty() || !image) button->setTitle(title);
    const bool done = item->style() == BarButtonItem::Style::Done;
    button->titleLabel().setFont(Font::systemFont(itemFontSize, done ? FontWeight::Semibold : FontWeight::Regular));
    if (item->tintColor()) button->setTintColor(item->tintColor());
    button->setEnabled(item->isEnabled());
    button->setAccessibilityIdentifier(item->accessibilityIdentifier());
    button->setTag(item->tag());
    // The button holds its item weakly: a tap that arrives after the item is gone does nothing.
    button->addAction([weakItem](Control&) {
        if (auto target = weakItem.lock()) target->sendAction();
    }, ControlEvent::TouchUpInside);
    itemButtons_.emplace_back(item.get(), button);
    return button;
}

// Starts from nothing each time. The old views leave the bar before the lists are cleared, since
// those lists are how they are found; the back button object is kept for reuse.
void NavigationBar::rebuild() {
    for (const auto& v : leftViews_) v->removeFromSuperview();
    for (const auto& v : rightViews_) v->removeFromSuperview();
    if (titleView_) titleView_->removeFromSuperview();
    if (backButton_) backButton_->removeFromSuperview();
    leftViews_.clear();
    rightViews_.clear();
    itemButtons_.clear();
    titleView_ = nullptr;

    if (topItem_) {
        // Left items take the back button's place unless the top item says they supplement it. A
        // missing back title means there is nothing to go back to.
        const bool showBack = backTitle_ && !topItem_->hidesBackButton() &&
                              (topItem_->leftBarButtonItems().empty() || topItem_->leftItemsSupplementBackButton());
        if (showBack) {
            if (!backButton_) {
                backButton_ = std::make_shared<Button>(ButtonType::System);
                backButton_->setImage(Image::systemName("chevron.left", itemFontSize, FontWeight::Semibold));
                backButton_->setImagePadding(4);
                backButton_->titleLabel().setFont(Font::systemFont(itemFontSize));
                backButton_->setAccessibilityIdentifier("BackButton");
                std::weak_ptr<View> weak = weak_from_this();
                backButton_->addAction([weak](Control&) {
                    auto self = std::static_pointer_cast<NavigationBar>(weak.lock());
                    if (self && self->backAction_) {
                        // Runs a copy, so the function stays alive while it runs even if it leads
                        // to setBackAction replacing the stored one.
                        const auto action = self->backAction_;
                        action();
                    }
                }, ControlEvent::TouchUpInside);
            }
            backButton_->setTitle(*backTitle_);
            addSubview(backButton_);
        }
        for (const auto& item : topItem_->leftBarButtonItems()) {
            if (!item) continue;
            auto view = makeItemView(item);
            addSubview(view);
            leftViews_.push_back(std::move(view));
        }
        for (const auto& item : topItem_->rightBarButtonItems()) {
            if (!item) continue;
            auto view = makeItemView(item);
            addSubview(view);
            rightViews_.push_back(std::move(view));
        }
        if (topItem_->titleView()) {
            titleView_ = topItem_->titleView();
            addSubview(titleView_);
        }
        titleLabel_->setText(topItem_->title());
    } else {
        titleLabel_->setText("");
    }
    // The label keeps its text behind a title view and is merely hidden, so it needs no special
    // case when the title view goes away.
    titleLabel_->setHidden(titleView_ != nullptr);
    setNeedsLayout();
}

void NavigationBar::layoutSubviews() {
    const Rect b = bounds();
    // The content row is the bottom 44 points. A bar 103 points high has its row start at 59 and
    // its middle at 81; a bar lower than 44 starts at 0.
    const double top = std::max(0.0, b.size.height - contentHeight);
    const double rowMid = top + contentHeight / 2;
    // A negative intrinsic size counts as having none: the frame's size is used instead, or 44
    // when that is zero as well. Height is capped at the row's 44 points.
    auto sizeOf = [](const View& v) {
        Size s = v.intrinsicContentSize();
        const Size f = v.frame().size;
        if (s.width < 0) s.width = f.width > 0 ? f.width : contentHeight;
        if (s.height < 0) s.height = f.height > 0 ? f.height : contentHeight;
        return Size(s.width, std::min(s.height, contentHeight));
    };
    double leftEdge = b.minX() + sideMargin;
    std::optional<double> previousWidth;
    auto placeLeft = [&](View& v) {
        const Size s = sizeOf(v);
        // Two items 20 points wide get 44 - 20 = 24 points between them; items 60 and 40 wide
        // would need less than nothing and get the minimum of 8.
        if (previousWidth) leftEdge += spacingBetween(*previousWidth, s.width);
        v.setFrame(Rect(leftEdge, rowMid - s.height / 2, s.width, s.height));
        leftEdge += s.width;
        previousWidth = s.width;
    };
    if (auto* back = backButton()) placeLeft(*back);
    for (const auto& v : leftViews_) placeLeft(*v);
    if (previousWidth) leftEdge += itemSpacing;
    double rightEdge = b.maxX() - sideMargin;
    previousWidth.reset();
    // Works inward from the right edge, so the first right item ends up rightmost.
    for (const auto& v : rightViews_) {
        const Size s = sizeOf(*v);
        if (previousWidth) rightEdge -= spacingBetween(*previousWidth, s.width);
        rightEdge -= s.width;
        v->setFrame(Rect(rightEdge, rowMid - s.height / 2, s.width, s.height));
        previousWidth = s.width;
    }
    if (previousWidth) rightEdge -= itemSpacing;
    // The title is centred on the bar, and moves aside only as far as the items need.
    View& title = titleView_ ? *titleView_ : static_cast<View&>(*titleLabel_);
    const Size wanted = sizeOf(title);
    const double room = std::max(0.0, rightEdge - leftEdge);
    const double width = std::min(wanted.width, room);
    double x = b.midX() - width / 2;
    // On a 390-point bar with one 120-point left item, leftEdge is 136 and rightEdge 382. A
    // 200-point title would start at 95 when centred and is pushed to 136. The inner max keeps the
    // upper bound from falling below the lower one when the items leave no room, which std::clamp
    // does not allow.
    x = std::clamp(x, leftEdge, std::max(leftEdge, rightEdge - width));
    title.setFrame(Rect(x, rowMid - wanted.height / 2, width, wanted.height));
}

void NavigationBar::draw(GraphicsContext& context, const Rect&) {
    const Rect b = bounds();
    context.setFillColor(appearance_.shadowColor ? *appearance_.shadowColor : Color::separator());
    // One device pixel: a third of a point at scale 3. Outside a window the main screen's scale
    // stands in.
    const double hairline = 1.0 / (window() ? window()->screen().scale : Screen::main().scale);
    context.fill(Rect(b.minX(), b.maxY() - hairline, b.size.width, hairline));
}

void NavigationBar::tintColorDidChange() {
    View::tintColorDidChange();
    setNeedsDisplay();
}

} // namespace ui
