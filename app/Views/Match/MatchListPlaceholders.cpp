#include "Views/Match/MatchListPlaceholders.h"

#include "Services/Network/NetworkError.h"
#include "Views/Common/EmptyStateView.h"
#include "Views/Common/ErrorView.h"
#include "Views/Common/PlaceholderStack.h"
#include "platform/ui/images/Image.h"

MatchListPlaceholders::MatchListPlaceholders()
    : emptyView(std::make_shared<EmptyStateView>()),
      errorView(std::make_shared<ErrorView>()) {}

MatchListPlaceholders::~MatchListPlaceholders() = default;

void MatchListPlaceholders::install(ui::View& host, ui::View& list, const char* symbol, const std::string& title) {
    emptyView->configure(ui::Image::systemName(symbol), title);
    emptyView->useSystemColours();
    emptyView->setHidden(true);
    errorView->useSystemColours();
    errorView->setHidden(true);
    PlaceholderStack::centreOver(host, list, {emptyView, errorView});
}

ListBindingOptions MatchListPlaceholders::options() const {
    return {.emptyView = emptyView, .errorView = errorView, .failureToast = false};
}

void MatchListPlaceholders::failed(const NetworkError& error) { errorView->configure(error.localizedDescription()); }
