#include "Views/Match/MatchListPlaceholders.h"

#include "Services/Network/NetworkError.h"
#include "Views/Common/EmptyStateView.h"
#include "Views/Common/ErrorView.h"
#include "Views/Common/PlaceholderStack.h"
#include "Views/Common/Toast.h"
#include "platform/ui/images/Image.h"

MatchListPlaceholders::MatchListPlaceholders()
    : emptyView(std::make_shared<EmptyStateView>()),
      errorView(std::make_shared<ErrorView>()) {}

MatchListPlaceholders::~MatchListPlaceholders() = default;

void MatchListPlaceholders::install(ui::View& hostView, ui::View& list, const char* symbol, const std::string& title) {
    host = hostView.weak_from_this();
    emptyView->configure(ui::Image::systemName(symbol), title);
    emptyView->useSystemColours();
    emptyView->setHidden(true);
    errorView->useSystemColours();
    errorView->setHidden(true);
    PlaceholderStack::centreOver(hostView, list, {emptyView, errorView});
}

ListBindingOptions MatchListPlaceholders::options() const {
    return {.emptyView = emptyView, .errorView = errorView, .failureToast = false};
}

void MatchListPlaceholders::failed(const NetworkError& error, bool rowsStay) {
    errorView->configure(error.localizedDescription());
    if (auto shown = host.lock(); shown && rowsStay) Toast::showError(error.localizedDescription(), *shown);
}
