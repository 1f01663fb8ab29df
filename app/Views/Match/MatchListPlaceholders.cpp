/*
 * Owns the empty and error views of a match list and describes them to the list's binding. Both
 * are created in the constructor, so `install` and `options` refer to the same objects.
 */
#include "Views/Match/MatchListPlaceholders.h"

#include "Views/Common/EmptyStateView.h"
#include "Views/Common/ErrorView.h"
#include "Views/Common/PlaceholderStack.h"
#include "platform/ui/images/Image.h"

MatchListPlaceholders::MatchListPlaceholders()
    : emptyView(std::make_shared<EmptyStateView>()),
      errorView(std::make_shared<ErrorView>()) {}

MatchListPlaceholders::~MatchListPlaceholders() = default;

void MatchListPlaceholders::install(ui::View& hostView, ui::View& list, const char* symbol, const std::string& title) {
    emptyView->configure(ui::Image::systemName(symbol), title);
    emptyView->useSystemColours();
    // Both start hidden, since nothing is known about the rows before the first load; showing them
    // is left to the binding.
    emptyView->setHidden(true);
    errorView->useSystemColours();
    errorView->setHidden(true);
    PlaceholderStack::centreOver(hostView, list, {emptyView, errorView});
}

// Shares ownership of the two views with the binding; options not named here keep their defaults.
ListBindingOptions MatchListPlaceholders::options() const {
    return {.emptyView = emptyView,
            .errorView = errorView,
            .failureToast = false,
            .errorSaysWhy = true,
            .readAgainWhenShown = true};
}
