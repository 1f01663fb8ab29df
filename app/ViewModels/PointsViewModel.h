#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Models/WalletModels.h"
#include "Services/Network/Result.h"
#include "ViewModels/LoadTicket.h"
#include "ViewModels/PagingViewModel.h"
#include "ViewModels/PagedList.h"

// The points centre's and the points history's data: the balance, the products that points buy and
// the points ledger, with one page counter for whichever of the two lists its screen shows (each
// screen keeps its own view model and fills one list only), and exchanging a product.
//
// A refresh empties its list at once and asks for page 1, superseding whatever page was out (its
// reply is dropped, so a filter tapped after another never shows the earlier filter's entries); a
// next page is not asked for while one is out. A balance reply that a later balance read
// supersedes is dropped too.
class PointsViewModel : public PagingViewModel {
public:
    PointsViewModel();
    ~PointsViewModel() override;

    // The last balance read; none until one came.
    std::optional<BalanceInfoItem> balance;
    // The products read since creation or the last refresh, in page order.
    std::vector<PointsProductItem> pointsProducts;
    // The ledger entries read since creation or the last refresh, in page order.
    std::vector<PointsRecordItem> pointsRecords;
    // The page the next list request asks for.
    int64_t currentPage = 1;
    // The last page that came was full, or none came since creation or the last refresh.
    bool hasMoreData = true;
    // The latest products load has answered with its page (false while it is out or after it failed).
    bool productsAnswered = false;

    // A page of products or ledger entries is on its way.
    bool isLoadingPage() const { return productPaging.isLoading() || recordPaging.isLoading(); }

    // Reads the balance: onSuccess on the reply, or onError (the balance kept).
    void loadBalance();
    // One page of products, of any category. onLoading(true), then onLoading(false) and onSuccess,
    // or onError with the list as it was (empty after a refresh).
    void loadPointsProducts(bool refresh = false);
    // One page of ledger entries of `type` ("all", "earn", "spend"; none sends no type), as
    // loadPointsProducts does.
    void loadPointsRecords(std::optional<std::string> type, bool refresh = false);
    // The same, told how: `restart` (another filter: the entries go at once), `refresh` (the same
    // filter again: they stay until page 1 replaces them, and a failure keeps them) or `next`.
    void loadPointsRecords(std::optional<std::string> type, PageLoad load);
    // Exchanges `quantity` of a product. The completion gets true once the back end took it (a
    // balance read has then started) and false on a failure, before onError; it runs before the
    // queued callbacks of the same reply, and not at all once the view model is gone.
    void exchangeProduct(int64_t productId, int quantity = 1, std::function<void(bool success)> completion = nullptr);
    void exchangeProduct(int64_t productId, std::function<void(bool success)> completion);

private:
    PagedList<PointsProductItem, int64_t> productPaging{pointsProducts, currentPage, hasMoreData};
    PagedList<PointsRecordItem, int64_t> recordPaging{pointsRecords, currentPage, hasMoreData};
    LoadTicket balanceLoad;
};
