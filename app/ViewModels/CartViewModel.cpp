/*
 * Holds the cart's lines, changes them through server writes and computes the totals from what it
 * holds. The writes share reportWrite, which applies a local change on success, restarts a cart
 * load that was still out and then tells the callbacks. A quantity shows at once and is rolled
 * back on failure, removal and emptying wait for the reply, and the selection toggles send
 * nothing.
 */
#include "ViewModels/CartViewModel.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "Services/Endpoints/MallEndpoints.h"

CartViewModel::CartViewModel() = default;

CartViewModel::~CartViewModel() = default;

double CartViewModel::totalPrice() const {
    // Two units at 10.0 and one at 5.5, both lines selected, give 25.5. An empty cart, or one with
    // nothing selected, gives 0.
    double total = 0.0;
    for (const CartItem& item : cartItems)
        if (item.isSelected) total += item.price * static_cast<double>(item.quantity);
    return total;
}

int CartViewModel::selectedCount() const {
    return static_cast<int>(std::ranges::count_if(cartItems, &CartItem::isSelected));
}

bool CartViewModel::isAllSelected() const {
    // all_of holds for an empty range, so without the first test an empty cart would count as
    // fully selected.
    return !cartItems.empty() && std::ranges::all_of(cartItems, &CartItem::isSelected);
}

void CartViewModel::loadCart() {
    setLoading(true);
    NetworkService::getCart(
        whileAlive<CartViewModel>(cartLoad.begin([](CartViewModel& self, Result<std::vector<CartItem>> result) {
            self.setLoading(false);
            if (!result) {
                self.handleError(result.error());
                return;
            }
            self.cartItems = std::move(*result);
            self.notifySuccess();
        })));
}

void CartViewModel::loadCartAgainAfterWrite() {
    // With no load out, no older reply can overwrite the write's local change, so no request is
    // spent.
    if (!cartLoad.isLoading()) return;
    cartLoad.cancel();
    loadCart();
}

namespace {

// Reports a payload-free reply: onUpdate after `onSuccess` ran, else onError; then the completion.
auto reportWrite(std::function<void(bool)> completion, std::function<void(CartViewModel&)> onSuccess = nullptr) {
    return [completion = std::move(completion), onSuccess = std::move(onSuccess)](CartViewModel& self,
                                                                                  Result<bool> result) {
        // Tests whether the reply succeeded, not the bool it carries: a reply holding false takes
        // this branch too.
        if (result) {
            if (onSuccess) onSuccess(self);
            self.loadCartAgainAfterWrite();
            self.notifyUpdate();
        } else {
            self.handleWriteError(result.error());
        }
        if (completion) completion(result.has_value());
    };
}

} // namespace

void CartViewModel::updateQuantity(int64_t itemId, int quantity, std::function<void(bool)> completion) {
    auto line = std::ranges::find(cartItems, itemId, &CartItem::id);
    std::optional<int> before;
    if (line != cartItems.end()) {
        // Kept for the rollback. It stays empty when no line has that id, and the request is sent
        // all the same.
        before = line->quantity;
        line->quantity = quantity;
    }
    NetworkService::updateCartItem(
        itemId, quantity,
        whileAlive<CartViewModel>([itemId, quantity, before, report = reportWrite(std::move(completion))](
                                      CartViewModel& self, Result<bool> result) mutable {
            // The server kept the quantity it had: the line shows it again (unless a later change
            // wrote over this one meanwhile), whether or not a read of the cart can be had now.
            if (!result && before) {
                auto line = std::ranges::find(self.cartItems, itemId, &CartItem::id);
                // Only this call's own value is undone. Going from 2 to 3 and then to 5, a failure
                // of the first write finds 5, not 3, and leaves it.
                if (line != self.cartItems.end() && line->quantity == quantity) line->quantity = *before;
            }
            report(self, std::move(result));
        }));
}

void CartViewModel::removeItem(int64_t itemId, std::function<void(bool)> completion) {
    NetworkService::removeCartItem(
        itemId, whileAlive<CartViewModel>(reportWrite(std::move(completion), [itemId](CartViewModel& self) {
            std::erase_if(self.cartItems, [itemId](const CartItem& item) { return item.id == itemId; });
        })));
}

void CartViewModel::toggleSelect(int64_t itemId) {
    auto line = std::ranges::find(cartItems, itemId, &CartItem::id);
    if (line == cartItems.end()) return;
    line->isSelected = !line->isSelected;
    notifyUpdate();
}

void CartViewModel::toggleSelectAll() {
    // Decided once before the loop, since isAllSelected reads the flags that the loop changes.
    // Flags on and off become on and on; a second call turns both off.
    const bool selected = !isAllSelected();
    for (CartItem& item : cartItems) item.isSelected = selected;
    notifyUpdate();
}

void CartViewModel::clearCart(std::function<void(bool)> completion) {
    NetworkService::clearCart(whileAlive<CartViewModel>(
        reportWrite(std::move(completion), [](CartViewModel& self) { self.cartItems.clear(); })));
}
