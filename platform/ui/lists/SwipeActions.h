#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/ui/input/GestureRecognizer.h"
#include "platform/ui/lists/IndexPath.h"

namespace ui {

class PanGestureRecognizer;
class SwipeActionsConfiguration;
class TableView;
class TableViewCell;
class View;
enum class SwipeEdge;

// The buttons a sideways drag across a table row reveals beside it: the delegate's leading or
// trailing actions, or "Delete" for an editable row. One row at a time is open; the drag follows
// the finger and, when it lets go, opens the row fully, closes it, or (a swipe across most of the
// row) runs the first action. A tap on a button runs its action, which closes the row when done.
class SwipeActions final : public GestureRecognizerDelegate {
public:
    explicit SwipeActions(TableView& table);
    ~SwipeActions() override;

    // Makes the table's swipe actions and adds their drag to its recognizers.
    static std::shared_ptr<SwipeActions> install(TableView& table);

    // The sideways drag (it begins only on a row that has actions, or on the open row).
    PanGestureRecognizer& pan() const { return *pan_; }

    std::optional<IndexPath> openRow() const;
    // How far the row's content is pushed aside (negative: to the left); none for a closed row.
    std::optional<double> offsetOf(IndexPath path) const;
    // The buttons of the open row, first action first.
    std::vector<std::shared_ptr<View>> buttons() const;

    // Opens the row fully, scrolling it into view first; false when it has no actions that way.
    bool reveal(IndexPath path, SwipeEdge edge);
    // Reveals the actions and runs the one titled `title`; false when the row has none of that title.
    bool perform(IndexPath path, std::string_view title, SwipeEdge edge);
    void close(bool animated);
    // The open row's cell leaves the table: the row closes at once.
    void rowLeaving(IndexPath path, TableViewCell& cell);

    bool shouldBegin(GestureRecognizer& recognizer) override;

private:
    // The open row and its strip of buttons.
    struct Open {
        IndexPath row;
        SwipeEdge edge;
        std::shared_ptr<SwipeActionsConfiguration> configuration;
        std::shared_ptr<View> actionsView;
        std::vector<std::shared_ptr<View>> buttons;
        double width = 0;
        double offset = 0;
    };

    std::shared_ptr<SwipeActionsConfiguration> configuration(IndexPath path, SwipeEdge edge);
    bool open(IndexPath path, SwipeEdge edge);
    void setOffset(double offset, bool animated);
    void run(std::size_t index);
    void handlePan();

    TableView& table_;
    std::shared_ptr<PanGestureRecognizer> pan_;
    std::optional<Open> open_;
    double startOffset_ = 0;
};

} // namespace ui
