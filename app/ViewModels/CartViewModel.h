#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "Models/CartModels.h"
#include "ViewModels/BaseViewModel.h"
#include "ViewModels/LoadTicket.h"

// The user's cart for the cart screen: its lines as the server last sent them, quantity changes,
// removals, emptying, a selection kept on the device and the total of the selected lines.
class CartViewModel : public BaseViewModel {
public:
    CartViewModel();
    ~CartViewModel() override;

    // In the order of the last load, with the server's selection flags until changed here.
    std::vector<CartItem> cartItems;

    // Sum of price × quantity over the selected lines (the line's own price).
    double totalPrice() const;
    // Selected lines, not units.
    int selectedCount() const;
    // False for an empty cart.
    bool isAllSelected() const;

    // onLoading around it; the lines replaced on success (onSuccess), kept on failure (onError). A
    // later load drops the reply of one still out.
    void loadCart();
    // Writes the quantity into the first line of that id at once, then sends it unchecked. onUpdate
    // or onWriteError follow the reply; a quantity the server did not take goes back to what the
    // line held before. The completion gets the outcome before them.
    void updateQuantity(int64_t itemId, int quantity, std::function<void(bool success)> completion = nullptr);
    // The lines of that id leave the list only on success (onUpdate), else onWriteError.
    void removeItem(int64_t itemId, std::function<void(bool success)> completion = nullptr);
    // On the device only: inverts the first line of that id, then onUpdate; nothing for an unknown id.
    void toggleSelect(int64_t itemId);
    // On the device only: all selected unless all are, then onUpdate (an empty cart too).
    void toggleSelectAll();
    // Empties the list on success (onUpdate), else onWriteError.
    void clearCart(std::function<void(bool success)> completion = nullptr);
    // A write's answer outranks a load of the cart made before it: that load's reply is dropped and
    // the cart is loaded again, so that what comes holds the write. (Each write does it on success.)
    void loadCartAgainAfterWrite();

private:
    // The latest load of the cart wins.
    LoadTicket cartLoad;
};
