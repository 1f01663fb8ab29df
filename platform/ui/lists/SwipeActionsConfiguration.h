#pragma once

#include <memory>
#include <vector>

#include "platform/ui/lists/ContextualAction.h"

namespace ui {

// The actions a swipe on one edge of a row reveals, first action nearest the edge. An empty
// configuration turns the swipe off for that row.
class SwipeActionsConfiguration {
public:
    static std::shared_ptr<SwipeActionsConfiguration> make(std::vector<std::shared_ptr<ContextualAction>> actions);

    const std::vector<std::shared_ptr<ContextualAction>>& actions() const { return actions_; }
    // A swipe across most of the row runs the first action.
    bool performsFirstActionWithFullSwipe() const { return performsFirstActionWithFullSwipe_; }
    void setPerformsFirstActionWithFullSwipe(bool value) { performsFirstActionWithFullSwipe_ = value; }

private:
    explicit SwipeActionsConfiguration(std::vector<std::shared_ptr<ContextualAction>> actions);

    std::vector<std::shared_ptr<ContextualAction>> actions_;
    bool performsFirstActionWithFullSwipe_ = true;
};

} // namespace ui
