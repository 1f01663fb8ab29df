/*
 * Opens one table row at a time onto a strip of buttons that lies behind the cell's content, and
 * runs the action of the button tapped. A drag enters through shouldBegin, which finds the row and
 * edge and builds the strip with open; handlePan then turns the finger's travel into offsets and
 * settles the row at the end. reveal and perform take the same path from code, without a finger.
 * They share open_, which open fills and close and rowLeaving empty, and a row needs a cell in the
 * table's visible_ map before it can open.
 */
#include "platform/ui/lists/SwipeActions.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/DispatchQueue.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/input/PanGestureRecognizer.h"
#include "platform/ui/lists/TableView.h"

namespace ui {

namespace {
// In seconds. close also waits this long before it takes the strip away, so the strip lasts as
// long as the slide that covers it.
constexpr double animationDuration = 0.25;
// A swipe past this share of the row runs the first action.
constexpr double fullSwipeShare = 0.6;
} // namespace

SwipeActions::SwipeActions(TableView& table) : table_(table) {
    // The table owns this; a drag that outlives the table (its view gone) does nothing.
    pan_ = std::make_shared<PanGestureRecognizer>([this](GestureRecognizer& pan) {
        if (pan.view()) handlePan();
    });
}

SwipeActions::~SwipeActions() = default;

// The delegate is set here and not in the constructor, because it takes a shared pointer to the
// object, which exists only once make_shared has returned.
std::shared_ptr<SwipeActions> SwipeActions::install(TableView& table) {
    auto actions = std::make_shared<SwipeActions>(table);
    actions->pan_->setDelegate(actions);
    table.addGestureRecognizer(actions->pan_);
    return actions;
}

std::optional<IndexPath> SwipeActions::openRow() const { return open_ ? std::optional(open_->row) : std::nullopt; }

std::optional<double> SwipeActions::offsetOf(IndexPath path) const {
    return open_ && open_->row == path ? std::optional(open_->offset) : std::nullopt;
}

std::vector<std::shared_ptr<View>> SwipeActions::buttons() const {
    return open_ ? open_->buttons : std::vector<std::shared_ptr<View>>{};
}

// The drag begins only sideways, on a row that has actions (or on the open row).
bool SwipeActions::shouldBegin(GestureRecognizer&) {
    const Point t = pan_->translationIn(nullptr);
    // A tie counts as vertical: a travel of (10, 10) is refused, (12, 10) goes on.
    if (std::abs(t.x) <= std::abs(t.y)) return false;
    const Point now = pan_->locationIn(&table_);
    // The row is the one where the finger went down, not where it is now: at (180, 300) after a
    // travel of (-20, 5), the start is (200, 295).
    const Point start{now.x - t.x, now.y - t.y};
    const auto path = table_.indexPathForRow(start);
    if (!path) return false;
    if (open_ && open_->row == *path) return true;
    return open(*path, t.x < 0 ? SwipeEdge::Trailing : SwipeEdge::Leading);
}

// The delegate's actions; without them, "Delete" (the delegate's title for it) behind a trailing
// swipe on a row the data source lets be deleted.
std::shared_ptr<SwipeActionsConfiguration> SwipeActions::configuration(IndexPath path, SwipeEdge edge) {
    if (!table_.isValid(path)) return nullptr;
    const auto d = table_.delegate();
    std::shared_ptr<SwipeActionsConfiguration> configuration;
    if (d) {
        configuration = edge == SwipeEdge::Trailing ? d->trailingSwipeActionsConfigurationForRowAt(table_, path)
                                                    : d->leadingSwipeActionsConfigurationForRowAt(table_, path);
    }
    // A configuration from the delegate wins even when it is empty: open then refuses the row, and
    // Delete is not offered in its place.
    if (configuration || edge == SwipeEdge::Leading) return configuration;
    const auto source = table_.dataSource();
    if (!source || !source->canEditRowAt(table_, path)) return nullptr;
    if (d && d->editingStyleForRowAt(table_, path) != TableViewCellEditingStyle::Delete) return nullptr;
    const std::string title = d ? d->titleForDeleteConfirmationButton(table_, path) : "Delete";
    // The action may outlive the table, so it holds it weakly and reports false once the table is
    // gone. The path it keeps stays right while the row is open, as the table closes the swipe
    // before it renumbers rows.
    std::weak_ptr<View> weak = table_.weak_from_this();
    auto remove = ContextualAction::make(
        ContextualActionStyle::Destructive, title,
        [weak, path](ContextualAction&, View&, ContextualAction::CompletionHandler completion) {
            auto table = std::static_pointer_cast<TableView>(weak.lock());
            if (table) {
                if (auto source = table->dataSource()) source->commit(*table, TableViewCellEditingStyle::Delete, path);
            }
            completion(table != nullptr);
        });
    return SwipeActionsConfiguration::make({remove});
}

// Puts the row's buttons behind its content, still closed.
bool SwipeActions::open(IndexPath path, SwipeEdge edge) {
    // Asked for before anything is closed, so a drag on a row without actions leaves another open
    // row as it is.
    auto configuration = this->configuration(path, edge);
    if (!configuration || configuration->actions().empty()) return false;
    auto found = table_.visible_.find(path);
    if (found == table_.visible_.end()) return false;
    if (open_ && open_->row != path) close(false);
    // The same row and edge keep their strip and offset. The other edge needs a new strip, so the
    // old one goes first.
    if (open_ && open_->row == path && open_->edge == edge) return true;
    if (open_) close(false);
    TableViewCell& cell = *found->second;
    Open opening{path, edge, configuration, std::make_shared<View>(), {}, 0, 0};
    // The strip's frame is only as wide as the part shown, while the buttons keep their full
    // widths; clipping hides the rest.
    opening.actionsView->setClipsToBounds(true);
    const double height = cell.bounds().size.height;
    std::vector<double> widths;
    for (const auto& action : configuration->actions()) {
        auto button = std::make_shared<Button>(ButtonType::Custom);
        button->setTitle(action->title());
        button->setTitleColor(Color::white());
        button->setBackgroundColor(action->backgroundColor());
        if (action->image()) button->setImage(action->image());
        const double width = std::max(TableView::swipeActionMinimumWidth, button->intrinsicContentSize().width + 30);
        widths.push_back(width);
        opening.width += width;
        opening.buttons.push_back(button);
    }
    // The first action sits nearest the edge the row was swiped from.
    double x = edge == SwipeEdge::Trailing ? opening.width : 0;
    // With widths 80 and 100 on the trailing edge, x starts at 180: the first button takes 100 to
    // 180, the second 0 to 100. On the leading edge they take 0 to 80 and 80 to 180.
    for (std::size_t i = 0; i < opening.buttons.size(); ++i) {
        if (edge == SwipeEdge::Trailing) x -= widths[i];
        opening.buttons[i]->setFrame({x, 0, widths[i], height});
        if (edge == SwipeEdge::Leading) x += widths[i];
        std::weak_ptr<View> weak = table_.weak_from_this();
        std::static_pointer_cast<Button>(opening.buttons[i])->addAction(
            [weak, i](Control&) {
                if (auto table = std::static_pointer_cast<TableView>(weak.lock())) table->swipeActions_->run(i);
            },
            ControlEvent::TouchUpInside);
        opening.actionsView->addSubview(opening.buttons[i]);
    }
    cell.insertSubviewBelow(opening.actionsView, &cell.contentView());
    // Stored before setOffset, which does nothing while open_ is empty.
    open_ = std::move(opening);
    setOffset(0, false);
    return true;
}

// Pushes the open row's content aside by `offset`, showing as much of the buttons.
void SwipeActions::setOffset(double offset, bool animated) {
    if (!open_) return;
    auto found = table_.visible_.find(open_->row);
    if (found == table_.visible_.end()) return;
    open_->offset = offset;
    auto cell = found->second;
    auto actions = open_->actionsView;
    const double width = open_->width;
    const bool trailing = open_->edge == SwipeEdge::Trailing;
    // Works on copies and not on open_, which close empties right after it starts the animation.
    auto apply = [cell, actions, offset, width, trailing] {
        const Size size = cell->bounds().size;
        const double shown = std::abs(offset);
        actions->setFrame(trailing ? Rect(size.width - shown, 0, shown, size.height) : Rect(0, 0, shown, size.height));
        // The buttons keep their places against the row's edge as the strip widens.
        const double shift = trailing ? shown - width : 0;
        // For a trailing strip 180 wide with 60 shown, the bounds start at x 120, so the last 60
        // points of the buttons show, the first action among them. With 240 shown they start at
        // -60, and the buttons still end at the row's edge.
        actions->setBounds(Rect(-shift, 0, shown, size.height));
        cell->setSwipeOffset(offset);
        cell->layoutSubviews();
    };
    if (animated) View::animate(animationDuration, apply);
    else apply();
}

void SwipeActions::close(bool animated) {
    if (!open_) return;
    auto found = table_.visible_.find(open_->row);
    auto actions = open_->actionsView;
    // A row without a visible cell has nothing to animate, so it closes at once even when
    // animation was asked for.
    if (found == table_.visible_.end() || !animated) {
        if (found != table_.visible_.end()) {
            found->second->setSwipeOffset(0);
            found->second->layoutSubviews();
        }
        actions->removeFromSuperview();
        open_.reset();
        return;
    }
    // Must come before the reset, since setOffset needs open_. Emptying open_ right away lets
    // another row open while this one still slides shut.
    setOffset(0, true);
    open_.reset();
    std::weak_ptr<View> weakActions = actions;
    core::DispatchQueue::main().asyncAfter(animationDuration, [weakActions] {
        if (auto view = weakActions.lock()) view->removeFromSuperview();
    });
}

// Takes the cell from the caller because it may already be out of visible_, as in reloadRows,
// where close could not find it to reset its offset.
void SwipeActions::rowLeaving(IndexPath path, TableViewCell& cell) {
    if (!open_ || open_->row != path) return;
    if (open_->actionsView) open_->actionsView->removeFromSuperview();
    cell.setSwipeOffset(0);
    open_.reset();
}

bool SwipeActions::reveal(IndexPath path, SwipeEdge edge) {
    table_.model();
    if (!table_.isValid(path)) return false;
    if (!table_.visible_.contains(path)) {
        // open finds cells only in visible_, so the row is scrolled in and laid out first.
        table_.scrollToRow(path, TableViewScrollPosition::None, false);
        table_.layoutIfNeeded();
    }
    if (!open(path, edge)) return false;
    setOffset(edge == SwipeEdge::Trailing ? -open_->width : open_->width, false);
    return true;
}

bool SwipeActions::perform(IndexPath path, std::string_view title, SwipeEdge edge) {
    if (!reveal(path, edge)) return false;
    // run can empty open_ and with it the configuration behind this reference, so the loop returns
    // right after it. Of two actions with the same title the first one runs.
    const auto& actions = open_->configuration->actions();
    for (std::size_t i = 0; i < actions.size(); ++i) {
        if (actions[i]->title() && *actions[i]->title() == title) {
            run(i);
            return true;
        }
    }
    close(false);
    return false;
}

void SwipeActions::run(std::size_t index) {
    if (!open_ || index >= open_->configuration->actions().size()) return;
    // Holds the table until the call returns, in case the handler drops the last other reference
    // to it.
    const auto keep = table_.weak_from_this().lock();
    // The handler may delete the row (and with it close the row): hold what it needs.
    const auto action = open_->configuration->actions()[index];
    const auto button = open_->buttons[index];
    const IndexPath row = open_->row;
    std::weak_ptr<View> weak = table_.weak_from_this();
    // The completion may come late: it closes the row only if that row is still the open one. It
    // does so whether the action reports success or not.
    action->perform(*button, [weak, row](bool) {
        auto table = std::static_pointer_cast<TableView>(weak.lock());
        if (table && table->indexPathForSwipedRow() == row) table->closeSwipeActions(true);
    });
}

void SwipeActions::handlePan() {
    if (!open_) return;
    const double rowWidth = table_.cellWidth();
    const bool trailing = open_->edge == SwipeEdge::Trailing;
    switch (pan_->state()) {
    case GestureRecognizerState::Began:
        // A drag on a row already open at -180 goes on from there and not from 0.
        startOffset_ = open_->offset;
        [[fallthrough]];
    case GestureRecognizerState::Changed: {
        const double raw = startOffset_ + pan_->translationIn(&table_).x;
        // From -180, a travel of 50 gives -130, while 250 would give 70 and is held at 0, so the
        // content never crosses to the other edge.
        setOffset(trailing ? std::clamp(raw, -rowWidth, 0.0) : std::clamp(raw, 0.0, rowWidth), false);
        break;
    }
    case GestureRecognizerState::Ended: {
        const double shown = std::abs(open_->offset);
        const double velocity = pan_->velocityIn(&table_).x * (trailing ? -1 : 1);
        // On a row 400 wide with a strip of 180, letting go at 250 runs the first action (past
        // 240), at 100 opens the row (past 90), and at 60 closes it unless the finger moves in the
        // opening direction faster than 300.
        if (open_->configuration->performsFirstActionWithFullSwipe() && shown > rowWidth * fullSwipeShare) {
            run(0);
        } else if (shown > open_->width / 2 || velocity > 300) {
            setOffset(trailing ? -open_->width : open_->width, true);
        } else {
            close(true);
        }
        break;
    }
    case GestureRecognizerState::Cancelled: close(true); break;
    default: break;
    }
}

} // namespace ui
