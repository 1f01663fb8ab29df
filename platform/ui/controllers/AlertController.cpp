/*
 * Builds, lays out and answers alerts and action sheets. The stored title, message, actions and
 * text fields are the model: buildContent throws away the labels and buttons, makes them again
 * from it and asks for a layout, and layoutContent, called by the root view's layout handler,
 * measures and places the result. A button tap, return in the last text field or a tap on the
 * dimmed area of a sheet ends in choose, which lets one action through. The callbacks hold the
 * controller weakly, so a shared_ptr must own it before actions or fields are added or the view is
 * loaded.
 */
#include "platform/ui/controllers/AlertController.h"

#include <algorithm>

#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/controllers/SheetContainerView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/input/Keyboard.h"
#include "platform/ui/input/TapGestureRecognizer.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/views/Window.h"

namespace ui {

namespace {

// Measurements of the phone's alert card and action sheet, in points.
constexpr double alertWidth = 270;
constexpr double alertPadding = 16;
constexpr double alertHeaderInset = 20;
constexpr double alertButtonHeight = 44;
constexpr double alertFieldHeight = 30;
constexpr double sheetMargin = 8;
// 390 less a margin of 8 on both sides gives 374; in a wider window the sheet stays at 374 and is
// centred.
constexpr double sheetMaxWidth = 390 - 2 * sheetMargin;
constexpr double sheetHeaderInset = 14;
constexpr double sheetButtonHeight = 57;
constexpr double cardCornerRadius = 14;

Color cardColor() { return Color::dynamic(Color::fromHex(0xF2F2F2), Color::fromHex(0x2C2C2E)); }
// The system red as text, in the shade of each appearance that reads (4.5:1) on the card: the light
// appearance's red and the dark one's fill shade are too faint and too deep for it.
Color destructiveColor() { return Color::dynamic(Color::fromHex(0xD70015), Color::fromHex(0xFF6961)); }
Color pressedColor() { return Color::dynamic(Color::fromHex(0xD9D9D9), Color::fromHex(0x3A3A3C)); }

// The height offered is practically unlimited, so the label wraps at `width` and reports what its
// whole text needs.
double textHeight(const Label& label, double width) { return label.sizeThatFits({width, 1e6}).height; }

// Measures with a label that is never shown, so fitsSideBySide does not depend on a button that
// may not exist yet.
double titleWidth(const std::string& title, const Font& font) {
    Label probe;
    probe.setFont(font);
    probe.setText(title);
    return probe.intrinsicContentSize().width;
}

std::shared_ptr<Label> makeLabel(const Font& font, const Color& color) {
    auto label = std::make_shared<Label>();
    label->setFont(font);
    label->setTextColor(color);
    label->setTextAlignment(TextAlignment::Center);
    label->setNumberOfLines(0);
    return label;
}

} // namespace

// A missing title is stored as an empty one, because buildContent tests the base class's title for
// emptiness. The message keeps the difference between missing and empty, though neither gets a
// label.
AlertController::AlertController(std::optional<std::string> title, std::optional<std::string> message,
                                 AlertControllerStyle preferredStyle)
    : style_(preferredStyle), message_(std::move(message)) {
    setTitle(title.value_or(""));
    // Presented over the screen beneath, which has to stay visible through the clear root and the
    // dimming view.
    setModalPresentationStyle(ModalPresentationStyle::OverFullScreen);
    setModalTransitionStyle(ModalTransitionStyle::CrossDissolve);
}

std::shared_ptr<AlertController> AlertController::make(std::optional<std::string> title,
                                                       std::optional<std::string> message,
                                                       AlertControllerStyle preferredStyle) {
    return std::make_shared<AlertController>(std::move(title), std::move(message), preferredStyle);
}

// The actions are shared and may outlive the alert, so the callbacks they were given in addAction
// are taken off here.
AlertController::~AlertController() {
    core::NotificationCenter::defaultCenter().removeObserver(this);
    for (const auto& action : actions_) action->onChange_ = nullptr;
}

// Before the view is loaded, storing the text is enough, since loadView ends by building the
// content; afterwards the content has to be rebuilt. The other methods that change the model
// follow the same pattern.
void AlertController::setMessage(std::optional<std::string> message) {
    message_ = std::move(message);
    if (isViewLoaded()) buildContent();
}

void AlertController::addAction(std::shared_ptr<AlertAction> action) {
    if (!action) return;
    // Tested before anything is stored, so a refused action gets no callback and leaves the alert
    // unchanged. orderedActions relies on there being at most one cancel action.
    if (action->style() == AlertActionStyle::Cancel &&
        std::ranges::any_of(actions_, [](const auto& a) { return a->style() == AlertActionStyle::Cancel; })) {
        core::systemLog("[Alert] refused a second cancel action: \"" + action->title() + "\"");
        return;
    }
    std::weak_ptr<AlertController> weakSelf = std::static_pointer_cast<AlertController>(weak_from_this().lock());
    // The callback is stored in the action itself, so a strong pointer here would make the action
    // keep itself alive for good.
    std::weak_ptr<AlertAction> weakAction = action;
    // An action has a single callback slot: adding it to another alert sends its later changes
    // there.
    action->onChange_ = [weakSelf, weakAction] {
        auto self = weakSelf.lock();
        auto changed = weakAction.lock();
        if (self && changed) self->refreshButton(*changed);
    };
    actions_.push_back(std::move(action));
    if (isViewLoaded()) buildContent();
}

// The action must have been added first. Null is accepted and clears the preference, after which
// the cancel action is the bold one again.
void AlertController::setPreferredAction(std::shared_ptr<AlertAction> action) {
    if (action && std::ranges::find(actions_, action) == actions_.end()) {
        core::systemLog("[Alert] the preferred action must be one of the alert's actions");
        return;
    }
    preferredAction_ = std::move(action);
    if (isViewLoaded()) buildContent();
}

void AlertController::addTextField(TextFieldConfiguration configuration) {
    if (style_ != AlertControllerStyle::Alert) {
        core::systemLog("[Alert] text fields can only be added to an alert, not to an action sheet");
        return;
    }
    auto field = std::make_shared<TextField>();
    field->setFont(Font::systemFont(13));
    field->setBorderStyle(TextBorderStyle::Line);
    field->setBackgroundColor(Color::systemBackground());
    std::weak_ptr<AlertController> weakSelf = std::static_pointer_cast<AlertController>(weak_from_this().lock());
    // The cast in this handler holds because it is attached to nothing but the TextField made
    // above.
    field->addAction(
        [weakSelf](Control& sender) {
            if (auto self = weakSelf.lock()) self->textFieldReturned(static_cast<TextField&>(sender));
        },
        ControlEvent::EditingDidEndOnExit);
    // Runs after the defaults, so the caller can override the font, border or background, and
    // before the field joins textFields_, so textFields() does not list it yet.
    if (configuration) configuration(*field);
    textFields_.push_back(std::move(field));
    if (isViewLoaded()) buildContent();
}

std::shared_ptr<AlertAction> AlertController::action(std::string_view title) const {
    const auto it = std::ranges::find_if(actions_, [&](const auto& a) { return a->title() == title; });
    return it == actions_.end() ? nullptr : *it;
}

// Loads the view because buttons exist only once buildContent has run. Actions are compared by
// address, so one that was not added gives null. buttons_ owns the result, which must not be kept
// past the next buildContent: a new message, action, field or preferred action triggers one, and
// so does appearing.
Button* AlertController::buttonFor(const AlertAction& action) {
    loadViewIfNeeded();
    const auto it = std::ranges::find_if(buttons_, [&](const auto& entry) { return entry.first.get() == &action; });
    return it == buttons_.end() ? nullptr : it->second.get();
}

// ---- The view -----------------------------------------------------------------------------------

void AlertController::loadView() {
    auto root = std::make_shared<SheetContainerView>();
    root->setBackgroundColor(Color::clear());
    root->setOpaque(false);
    std::weak_ptr<ViewController> weakSelf = weak_from_this();
    // The controller owns the root view and the root owns this handler, so a strong pointer here
    // would keep both alive in a cycle.
    root->setLayoutHandler([weakSelf] {
        if (auto self = weakSelf.lock()) static_cast<AlertController&>(*self).layoutContent();
    });
    // The root has to be in place before buildContent runs below, which reads view() for the tint
    // colour and to ask for a layout.
    setView(root);

    dimmingView_ = std::make_shared<View>();
    dimmingView_->setBackgroundColor(Color::black().withAlphaComponent(style_ == AlertControllerStyle::Alert ? 0.2 : 0.4));
    // An alert gets no such recognizer and has to be answered by an action. The cards are added
    // after the dimming view and so lie above it.
    if (style_ == AlertControllerStyle::ActionSheet) {
        dimmingView_->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([weakSelf](GestureRecognizer&) {
            if (auto self = weakSelf.lock()) static_cast<AlertController&>(*self).chooseCancelFromOutside();
        }));
    }
    root->addSubview(dimmingView_);

    auto makeCard = [] {
        auto card = std::make_shared<View>();
        card->setBackgroundColor(cardColor());
        card->layer().setCornerRadius(cardCornerRadius);
        card->setClipsToBounds(true);
        return card;
    };
    card_ = makeCard();
    card_->setAccessibilityIdentifier("alert.card");
    root->addSubview(card_);
    cardContent_ = std::make_shared<ScrollView>();
    // layoutContent already keeps the card clear of the safe area, so the scroll view must not add
    // an inset for it a second time.
    cardContent_->setContentInsetAdjustmentBehavior(ScrollView::ContentInsetAdjustmentBehavior::Never);
    cardContent_->setShowsHorizontalScrollIndicator(false);
    card_->addSubview(cardContent_);
    // cancelCard_ stays null for an alert, so code that touches it has to check the style first.
    if (style_ == AlertControllerStyle::ActionSheet) {
        cancelCard_ = makeCard();
        cancelCard_->setAccessibilityIdentifier("alert.cancelCard");
        root->addSubview(cancelCard_);
    }

    auto& center = core::NotificationCenter::defaultCenter();
    for (std::string_view name : {core::keyboardWillShowNotification, core::keyboardWillHideNotification}) {
        center.addObserver(weakSelf, name, nullptr, [weakSelf](const core::Notification& note) {
            auto self = weakSelf.lock();
            if (!self || !self->isViewLoaded()) return;
            const double duration = core::keyboardAnimationDuration(note).value_or(0.25);
            // Laying out inside the animation makes the card move along with the keyboard.
            // layoutContent asks Keyboard for the frame itself; the notification supplies just the
            // duration, 0.25 when it carries none.
            View::animate(duration, [&] {
                self->view()->setNeedsLayout();
                self->view()->layoutIfNeeded();
            });
        });
    }
    buildContent();
}

// Needs a loaded view. Separators are dropped as well, so that layoutContent adds new ones after
// the new buttons and the lines lie above them.
void AlertController::buildContent() {
    const bool isAlert = style_ == AlertControllerStyle::Alert;
    for (const auto& [action, button] : buttons_) button->removeFromSuperview();
    for (const auto& separator : separators_) separator->removeFromSuperview();
    buttons_.clear();
    separators_.clear();
    if (titleLabel_) titleLabel_->removeFromSuperview();
    if (messageLabel_) messageLabel_->removeFromSuperview();
    titleLabel_.reset();
    messageLabel_.reset();

    const Color headerColor = isAlert ? Color::label() : Color::secondaryLabel();
    if (!title().empty()) {
        titleLabel_ = makeLabel(isAlert ? Font::systemFont(17, FontWeight::Semibold) : Font::systemFont(13, FontWeight::Semibold),
                                headerColor);
        titleLabel_->setText(title());
        cardContent_->addSubview(titleLabel_);
    }
    if (message_ && !message_->empty()) {
        messageLabel_ = makeLabel(Font::systemFont(13), headerColor);
        messageLabel_->setText(*message_);
        cardContent_->addSubview(messageLabel_);
    }
    // The field objects survive a rebuild, unlike the labels and buttons, so typed text and the
    // caller's pointers from textFields() stay good.
    for (const auto& field : textFields_) cardContent_->addSubview(field);

    std::weak_ptr<ViewController> weakSelf = weak_from_this();
    const double fontSize = isAlert ? 17 : 20;
    for (const auto& action : actions_) {
        auto button = std::make_shared<Button>(ButtonType::Custom);
        button->setTitle(action->title());
        // One style of emphasis at a time: with Cancel and Delete, Cancel is bold, but once Delete
        // is preferred, Delete is bold and Cancel turns regular.
        const bool bold = preferredAction_ ? action == preferredAction_
                                           : action->style() == AlertActionStyle::Cancel;
        button->titleLabel().setFont(Font::systemFont(fontSize, bold ? FontWeight::Semibold : FontWeight::Regular));
        button->setTitleColor(action->style() == AlertActionStyle::Destructive ? destructiveColor() : view()->tintColor());
        button->setTitleColor(Color::tertiaryLabel(), ControlState::Disabled);
        button->setBackgroundImage(Image::fromColor(pressedColor()), ControlState::Highlighted);
        button->setEnabled(action->isEnabled());
        std::weak_ptr<AlertAction> weakAction = action;
        button->addAction(
            [weakSelf, weakAction](Control&) {
                auto self = weakSelf.lock();
                auto chosen = weakAction.lock();
                if (self && chosen) static_cast<AlertController&>(*self).choose(chosen);
            },
            ControlEvent::TouchUpInside);
        // On a sheet the cancel button sits outside the scroll view, so it stays in sight while a
        // long list of actions scrolls.
        const bool inCancelCard = !isAlert && action->style() == AlertActionStyle::Cancel;
        if (inCancelCard) cancelCard_->addSubview(button);
        else cardContent_->addSubview(button);
        buttons_.emplace_back(action, std::move(button));
    }
    view()->setNeedsLayout();
}

bool AlertController::fitsSideBySide() const {
    if (style_ != AlertControllerStyle::Alert || actions_.size() != 2) return false;
    // Half the card less 8 points on either side of the title: 135 - 16 = 119. Both titles are
    // measured in semibold, the wider weight either may be drawn in, so changing the preferred
    // action does not flip the arrangement. One title of 120 points is enough to stack both
    // buttons.
    const double room = alertWidth / 2 - 2 * 8;
    const Font widest = Font::systemFont(17, FontWeight::Semibold);
    return std::ranges::all_of(actions_, [&](const auto& a) { return titleWidth(a->title(), widest) <= room; });
}

// Side by side the cancel action goes left; stacked it goes last (on a sheet, into its own card).
std::vector<std::shared_ptr<AlertAction>> AlertController::orderedActions(bool sideBySide) const {
    std::vector<std::shared_ptr<AlertAction>> ordered;
    // The others keep the order they were added in: Cancel, Save, Discard is stacked as Save,
    // Discard, Cancel.
    std::shared_ptr<AlertAction> cancel;
    for (const auto& action : actions_) {
        if (action->style() == AlertActionStyle::Cancel) cancel = action;
        else ordered.push_back(action);
    }
    if (cancel) {
        if (sideBySide) ordered.insert(ordered.begin(), cancel);
        else ordered.push_back(cancel);
    }
    return ordered;
}

// Works down the content with `y` as the height used so far. Frames inside the card are relative
// to cardContent_, so the card itself can be placed last, when its full height is known.
void AlertController::layoutContent() {
    View& root = *view();
    const Rect bounds = root.bounds();
    dimmingView_->setFrame(bounds);
    const Window* window = root.window();
    const EdgeInsets safe = window ? window->screenSafeAreaInsets() : EdgeInsets{};
    // One device pixel: a third of a point at scale 3, which is also assumed while there is no
    // window.
    const double hairline = 1.0 / (window ? window->screen().scale : 3.0);
    double bottomEdge = bounds.size.height - safe.bottom;
    if (Keyboard::shared().isVisible()) {
        // Converted into the root's coordinates before comparing. bottomEdge matters to the alert
        // branch alone; a sheet has no text fields and is placed from the bounds.
        bottomEdge = std::min(bottomEdge, root.convertRectFrom(Keyboard::shared().frame(), nullptr).minY());
    }
    // The results are dereferenced unchecked below. That holds because addAction rebuilds the
    // content at once when the view is loaded, so each action has its button.
    auto buttonOf = [&](const AlertAction& action) { return buttonFor(action); };
    std::size_t nextSeparator = 0;
    // Hands out the lines of the previous layout before making new ones, as layouts repeat, for
    // instance when the keyboard moves. nextSeparator counts those in use; the surplus is removed
    // after the buttons are placed.
    auto separator = [&](View& parent, const Rect& frame) {
        if (nextSeparator == separators_.size()) {
            auto line = std::make_shared<View>();
            line->setBackgroundColor(Color::separator());
            separators_.push_back(line);
        }
        const auto& line = separators_[nextSeparator++];
        if (line->superview() != &parent) parent.addSubview(line);
        line->setFrame(frame);
    };

    const bool isAlert = style_ == AlertControllerStyle::Alert;
    const double width = isAlert ? alertWidth : std::min(bounds.size.width - 2 * sheetMargin, sheetMaxWidth);
    const double inset = isAlert ? alertHeaderInset : sheetHeaderInset;
    const double textWidth = width - 2 * alertPadding;
    double y = 0;
    // The inset goes above and below the header only when there is one; otherwise the buttons
    // start at the card's top edge.
    const bool hasHeader = titleLabel_ || messageLabel_ || !textFields_.empty();
    if (hasHeader) y = inset;
    if (titleLabel_) {
        const double h = textHeight(*titleLabel_, textWidth);
        titleLabel_->setFrame({alertPadding, y, textWidth, h});
        y += h;
    }
    if (messageLabel_) {
        if (titleLabel_) y += isAlert ? 2 : 4;
        const double h = textHeight(*messageLabel_, textWidth);
        messageLabel_->setFrame({alertPadding, y, textWidth, h});
        y += h;
    }
    for (std::size_t i = 0; i < textFields_.size(); ++i) {
        // The first field stands 16 below any text, or directly at the inset without text; later
        // ones follow 6 apart. Two fields and no text: tops at 20 and 56, the last ends at 86, and
        // the closing inset brings y to 106.
        y += (i == 0 && (titleLabel_ || messageLabel_)) ? 16 : (i == 0 ? 0 : 6);
        textFields_[i]->setFrame({alertPadding, y, textWidth, alertFieldHeight});
        y += alertFieldHeight;
    }
    if (hasHeader) y += inset;

    const double buttonHeight = isAlert ? alertButtonHeight : sheetButtonHeight;
    const bool sideBySide = fitsSideBySide();
    std::shared_ptr<AlertAction> sheetCancel;
    if (sideBySide) {
        // Exactly two entries, as fitsSideBySide has checked, so both indexes exist.
        const auto ordered = orderedActions(true);
        separator(*cardContent_, {0, y, width, hairline});
        buttonOf(*ordered[0])->setFrame({0, y, width / 2, buttonHeight});
        buttonOf(*ordered[1])->setFrame({width / 2, y, width / 2, buttonHeight});
        separator(*cardContent_, {width / 2, y, hairline, buttonHeight});
        y += buttonHeight;
    } else {
        for (const auto& action : orderedActions(false)) {
            if (!isAlert && action->style() == AlertActionStyle::Cancel) {
                sheetCancel = action;
                continue;
            }
            // No line above a first button that already lies on the card's top edge.
            if (y > 0) separator(*cardContent_, {0, y, width, hairline});
            buttonOf(*action)->setFrame({0, y, width, buttonHeight});
            y += buttonHeight;
        }
    }
    for (std::size_t i = nextSeparator; i < separators_.size(); ++i) separators_[i]->removeFromSuperview();
    separators_.resize(nextSeparator);

    const double contentHeight = y;
    const double x = (bounds.size.width - width) / 2;
    auto placeCard = [&](double top, double height) {
        card_->setFrame({x, top, width, height});
        cardContent_->setFrame({0, 0, width, height});
        cardContent_->setContentSize({width, contentHeight});
    };
    if (isAlert) {
        const double top = safe.top + alertPadding;
        // The card takes its content's height, capped by the room between the top margin and the
        // bottom edge or keyboard, and is centred there. With safe.top 47 and bottomEdge 500, top
        // is 63 and the room 421: content of 200 is placed at 173.5, while content of 600 gets 421
        // at 63 and scrolls.
        const double height = std::min(contentHeight, std::max(0.0, bottomEdge - alertPadding - top));
        placeCard(top + (bottomEdge - alertPadding - top - height) / 2, height);
        return;
    }
    // Stacked from the bottom up. In bounds 844 high with a safe bottom of 34, this starts at 810,
    // the cancel card covers 753 to 810, and the main card must end at 745.
    double bottom = bounds.size.height - std::max(safe.bottom, sheetMargin);
    cancelCard_->setHidden(!sheetCancel);
    if (sheetCancel) {
        cancelCard_->setFrame({x, bottom - buttonHeight, width, buttonHeight});
        buttonOf(*sheetCancel)->setFrame({0, 0, width, buttonHeight});
        bottom -= buttonHeight + sheetMargin;
    }
    // With a cancel action and nothing else, the main card would be an empty strip.
    card_->setHidden(contentHeight == 0);
    // The bottom edge stays fixed and the card grows upwards until the safe area's margin; taller
    // content scrolls.
    const double top = std::max(safe.top + sheetMargin, bottom - contentHeight);
    placeCard(top, std::max(0.0, bottom - top));
}

// Rebuilds because setTitle belongs to the base class and does not reach buildContent, so a title
// changed since loading is picked up here.
void AlertController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    buildContent();
    if (style_ == AlertControllerStyle::ActionSheet && animated) {
        // A whole screen height puts both cards below the bottom edge, however tall they are,
        // before they slide up.
        const double offset = Screen::main().bounds.size.height;
        card_->setTransform(AffineTransform::makeTranslation(0, offset));
        cancelCard_->setTransform(AffineTransform::makeTranslation(0, offset));
        View::animate(transitionDuration, 0, AnimationOptions::CurveEaseOut, [this] {
            card_->setTransform(AffineTransform::identity());
            cancelCard_->setTransform(AffineTransform::identity());
        });
    }
}

void AlertController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    // Skipped once an action is chosen, so that the keyboard does not come up for an alert that is
    // already closing.
    if (!textFields_.empty() && !chosen_) textFields_.front()->becomeFirstResponder();
}

// ---- Choosing -----------------------------------------------------------------------------------

void AlertController::choose(const std::shared_ptr<AlertAction>& action) {
    // chosen_ is never set back, so an alert gives one answer in its life and a second tap during
    // the closing animation is ignored. A disabled action is refused without using up that answer.
    if (chosen_ || !action->isEnabled()) return;
    chosen_ = true;
    if (isViewLoaded()) endEditing(*view(), true);
    // Captures the action and not the alert, so the handler can still run when closing has
    // released the alert.
    auto runHandler = [action] {
        if (action->handler()) action->handler()(*action);
    };
    if (!presentingViewController()) {
        // Shown some other way than presented: there is nothing to close first.
        core::DispatchQueue::main().async(runHandler);
        return;
    }
    dismiss(true, runHandler);
}

// Without a cancel action the tap does nothing; a disabled one is refused by choose.
void AlertController::chooseCancelFromOutside() {
    const auto it = std::ranges::find_if(actions_, [](const auto& a) { return a->style() == AlertActionStyle::Cancel; });
    if (it != actions_.end()) choose(*it);
}

void AlertController::refreshButton(const AlertAction& action) {
    // Checked first because buttonFor would load the view. Nothing is lost by returning:
    // buildContent reads the enabled flag when the button is made.
    if (!isViewLoaded()) return;
    if (Button* button = buttonFor(action)) button->setEnabled(action.isEnabled());
}

// On the last field, return does nothing without a preferred action, and choose refuses a disabled
// one, so the alert stays up.
void AlertController::textFieldReturned(const TextField& field) {
    const auto it = std::ranges::find_if(textFields_, [&](const auto& f) { return f.get() == &field; });
    if (it == textFields_.end()) return;
    if (std::next(it) != textFields_.end()) {
        (*std::next(it))->becomeFirstResponder();
        return;
    }
    if (preferredAction_) choose(preferredAction_);
}

} // namespace ui
