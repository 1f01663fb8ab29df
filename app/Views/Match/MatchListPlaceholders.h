#pragma once

#include <memory>
#include <string>

#include "Views/Common/ListBinding.h"

class EmptyStateView;
class ErrorView;
class NetworkError;

namespace ui {
class View;
}

// What a list of the match centre shows in its place when it has no rows: that there are none,
// or why the load failed, with a retry. Drawn in the system's colours, centred over the list. A
// failed load that leaves rows on the list says so in a toast instead.
class MatchListPlaceholders {
public:
    MatchListPlaceholders();
    ~MatchListPlaceholders();

    // Adds both, hidden, to `host` over `list`; `symbol` and `title` say what an empty list lacks.
    void install(ui::View& host, ui::View& list, const char* symbol, const std::string& title);
    // For the list's binding: the placeholders it shows and hides.
    ListBindingOptions options() const;
    // Names the failure in the error placeholder, which the binding then shows if no rows are left;
    // when rows stay (`rowsStay`), a toast over the host says why instead.
    void failed(const NetworkError& error, bool rowsStay);

    std::shared_ptr<EmptyStateView> emptyView;
    std::shared_ptr<ErrorView> errorView;

private:
    std::weak_ptr<ui::View> host;
};
