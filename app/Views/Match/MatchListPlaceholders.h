#pragma once

#include <memory>
#include <string>

#include "Views/Common/ListBinding.h"

class EmptyStateView;
class ErrorView;

namespace ui {
class View;
}

// What a list of the match centre shows in its place when it has no rows: that there are none,
// or why the load failed (the failure's own words), with a retry. Drawn in the system's colours,
// centred over the list.
class MatchListPlaceholders {
public:
    MatchListPlaceholders();
    ~MatchListPlaceholders();

    // Adds both, hidden, to `host` over `list`; `symbol` and `title` say what an empty list lacks.
    void install(ui::View& host, ui::View& list, const char* symbol, const std::string& title);
    // For the list's binding: the placeholders it shows and hides, the error one in the failure's
    // words, no toast (a list that keeps rows through a load the user asked for turns it on), and
    // the list read again quietly when the screen is shown again.
    ListBindingOptions options() const;

    std::shared_ptr<EmptyStateView> emptyView;
    std::shared_ptr<ErrorView> errorView;
};
