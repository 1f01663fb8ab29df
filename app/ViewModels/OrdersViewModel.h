#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "Models/OrderModels.h"
#include "ViewModels/PagingViewModel.h"
#include "ViewModels/PagedList.h"

// The profile's own order list ("我的订单"), page by page, with cancelling an order.
//
// One page is in flight at a time: asking for the next page while one is out sends nothing. A
// refresh supersedes the page that is out, whose reply is then dropped, so an order never lands
// twice when a pull crosses the first load.
class OrdersViewModel : public PagingViewModel {
public:
    OrdersViewModel();
    ~OrdersViewModel() override;

    // The orders on show, in the order of the replies.
    std::vector<OrderItem> orders;
    // The page the next load asks for.
    int currentPage = 1;
    // The last page that came was full, or none came since creation or the last refresh started.
    bool hasMoreData = true;

    // A refresh starts again from page 1 at once (the rows stay until page 1 replaces them);
    // otherwise the next page is asked for. onLoading(true), then onLoading(false) and onSuccess and
    // onUpdate (the page appended, or replacing the list after a refresh) or onError (nothing
    // changed, so the same page is asked for again).
    void loadOrders(bool refresh = false);
    // Cancels `order` on the back end and takes the first listed order of its id out of the list
    // (onUpdate when one was listed), or onError. The completion, when given, gets the back end's
    // answer (false after a failure, before onError arrives). A second cancel of an order whose
    // cancel is still out sends nothing and never calls its completion.
    void cancelOrder(const OrderItem& order, std::function<void(bool success)> completion = nullptr);
    // The status's own name for 0 to 5; otherwise, and without a status, the order's status text,
    // else "未知".
    std::string statusText(const OrderItem& order) const;
    // A page is out.
    bool isLoadingOrders() const { return paging.isLoading(); }

private:
    PagedList<OrderItem> paging{orders, currentPage, hasMoreData};
    std::set<int64_t> cancellingOrderIds;
};
