#pragma once

#include <memory>
#include <utility>

#include "Services/Network/Result.h"

// Wraps a reply handler or callback of a screen (or of a view) so that it runs only while its owner
// exists, and keeps the owner alive for as long as the handler runs: a reply that comes after the
// screen is gone is dropped. So is the answer of a request whose session ended before it answered
// (answersAnEndedSession): it belongs to no one, and nothing on the screen acts on it. The wrapper
// holds the owner weakly (through its weak_from_this), and returns nothing.
//
//     viewModel->onSuccess = whileAlive(*this, [this] { tableView->reloadData(); });
template <class Owner, class Handler>
auto whileAlive(Owner& owner, Handler handler) {
    return [weakOwner = owner.weak_from_this(), handler = std::move(handler)](auto&&... args) mutable {
        if (answersAnEndedSession(args...)) return;
        if (const auto alive = weakOwner.lock()) handler(std::forward<decltype(args)>(args)...);
    };
}
