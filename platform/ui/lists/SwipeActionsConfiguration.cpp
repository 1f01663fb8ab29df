/*
 * Builds the list of actions for one edge of a row, dropping null entries on the way in, so code
 * that walks actions() can use each pointer unchecked.
 */
#include "platform/ui/lists/SwipeActionsConfiguration.h"

#include <algorithm>

namespace ui {

SwipeActionsConfiguration::SwipeActionsConfiguration(std::vector<std::shared_ptr<ContextualAction>> actions)
    : actions_(std::move(actions)) {
    std::erase(actions_, nullptr);
}

std::shared_ptr<SwipeActionsConfiguration> SwipeActionsConfiguration::make(
    std::vector<std::shared_ptr<ContextualAction>> actions) {
    return std::shared_ptr<SwipeActionsConfiguration>(new SwipeActionsConfiguration(std::move(actions)));
}

} // namespace ui
