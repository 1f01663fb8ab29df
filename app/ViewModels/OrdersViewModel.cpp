/*
 * Pages through the user's orders, cancels one on request and words an order's status. Loading
 * leaves the storing of pages to loadPage and `paging`, while a confirmed cancel removes the row
 * from the same list directly. The ids of cancels still out are kept in a set.
 */
#include "ViewModels/OrdersViewModel.h"

#include <algorithm>
#include <utility>

#include "Constants/AppConstants.h"
#include "Services/Endpoints/CommunityEndpoints.h"

OrdersViewModel::OrdersViewModel() = default;

OrdersViewModel::~OrdersViewModel() = default;

void OrdersViewModel::loadOrders(bool refresh) {
    loadPage(paging, refresh ? PageLoad::refresh : PageLoad::next, [](int page, auto reply) {
        NetworkService::getOrders(page, AppConstants::pageSize, std::nullopt, std::move(reply));
    });
}

void OrdersViewModel::cancelOrder(const OrderItem& order, std::function<void(bool)> completion) {
    // The insert fails when the id is already in the set, which is how a second tap on the same
    // order is turned away.
    if (!cancellingOrderIds.insert(order.id).second) return;
    NetworkService::cancelOrder(order.id,
                                whileAlive<OrdersViewModel>([orderId = order.id, completion = std::move(completion)](
                                                                OrdersViewModel& self, Result<bool> result) {
                                    // Freed first and on every outcome, so a failed or refused
                                    // cancel can be tried again, even from within the completion.
                                    self.cancellingOrderIds.erase(orderId);
                                    if (!result) {
                                        self.handleError(result.error());
                                        if (completion) completion(false);
                                        return;
                                    }
                                    if (*result) {
                                        // Looked up by id at reply time, because the list may have
                                        // been replaced or extended since the request.
                                        auto listed = std::ranges::find(self.orders, orderId, &OrderItem::id);
                                        if (listed != self.orders.end()) {
                                            self.orders.erase(listed);
                                            self.notifyUpdate();
                                        }
                                    }
                                    if (completion) completion(*result);
                                }));
}

std::string OrdersViewModel::statusText(const OrderItem& order) const {
    // Status 3 gets its own name; status 6 or no status falls back to the order's text.
    if (order.status && *order.status >= 0 && *order.status <= 5) return orderStatusName(order.status);
    return order.statusText.value_or("未知");
}
