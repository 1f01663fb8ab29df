#include "Views/Common/FormAnswer.h"

#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/SegmentedControl.h"

void FormAnswer::dropOnChange(ui::ViewController& screen,
                              const std::vector<std::shared_ptr<ui::SegmentedControl>>& rows,
                              std::function<void()> droppedStep) {
    dropped = std::move(droppedStep);
    // The screen owns both the rows and this, so a row's action runs only while this exists.
    for (const std::shared_ptr<ui::SegmentedControl>& row : rows)
        row->addTarget(
            screen.weak_from_this(), [this](ui::Control&) { drop(); }, ui::ControlEvent::ValueChanged);
}

void FormAnswer::drop() {
    if (!ticket.isLoading()) return;
    ticket.cancel();
    if (dropped) dropped();
}
