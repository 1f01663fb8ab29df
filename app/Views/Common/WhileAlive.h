#pragma once

#include <memory>
#include <utility>

// Wraps a reply handler or callback of a screen (or of a view) so that it runs only while its owner
// exists, and keeps the owner alive for as long as the handler runs: a reply that comes after the
// screen is gone is dropped. The wrapper holds the owner weakly (through its weak_from_this), and
// returns nothing.
//
//     viewModel->onSuccess = whileAlive(*this, [this] { tableView->reloadData(); });
template <class Owner, class Handler>
auto whileAlive(Owner& owner, Handler handler) {
    return [weakOwner = owner.weak_from_this(), handler = std::move(handler)](auto&&... args) mutable {
        if (const auto alive = weakOwner.lock()) handler(std::forward<decltype(args)>(args)...);
    };
}
