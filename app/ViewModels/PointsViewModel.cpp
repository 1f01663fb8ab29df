#include "ViewModels/PointsViewModel.h"

#include <utility>

#include "Constants/AppConstants.h"
#include "Services/Endpoints/MembershipEndpoints.h"

PointsViewModel::PointsViewModel() = default;

PointsViewModel::~PointsViewModel() = default;

void PointsViewModel::loadBalance()
{
    const uint64_t generation = ++balanceGeneration;
    NetworkService::getBalance(
        whileAlive<PointsViewModel>([generation](PointsViewModel& self, Result<BalanceInfoItem> result) {
            if (generation != self.balanceGeneration)
                return;
            if (!result) {
                self.handleError(result.error());
                return;
            }
            self.balance = std::move(*result);
            self.notifySuccess();
        }));
}

void PointsViewModel::loadPointsProducts(bool refresh)
{
    const std::optional<PageTicket> ticket = productPaging.begin(refresh ? PageLoad::restart : PageLoad::next);
    if (!ticket)
        return;
    setLoading(true);
    NetworkService::getPointsProducts(
        std::nullopt, static_cast<int>(ticket->page), AppConstants::pageSize,
        whileAlive<PointsViewModel>([ticket = *ticket](PointsViewModel& self,
                                                       Result<std::vector<PointsProductItem>> result) {
            self.pageArrived(self.productPaging, ticket, std::move(result));
        }));
}

void PointsViewModel::loadPointsRecords(std::optional<std::string> type, bool refresh)
{
    const std::optional<PageTicket> ticket = recordPaging.begin(refresh ? PageLoad::restart : PageLoad::next);
    if (!ticket)
        return;
    setLoading(true);
    NetworkService::getPointsRecords(
        std::move(type), static_cast<int>(ticket->page), AppConstants::pageSize,
        whileAlive<PointsViewModel>([ticket = *ticket](PointsViewModel& self,
                                                       Result<std::vector<PointsRecordItem>> result) {
            self.pageArrived(self.recordPaging, ticket, std::move(result));
        }));
}

template <class Item>
void PointsViewModel::pageArrived(PagedList<Item, int64_t>& paging, const PageTicket& ticket,
                                  Result<std::vector<Item>> result)
{
    if (!paging.accept(ticket))
        return;
    setLoading(false);
    if (!result) {
        handleError(result.error());
        return;
    }
    paging.arrived(ticket, std::move(*result));
    notifySuccess();
}

void PointsViewModel::exchangeProduct(int64_t productId, int quantity, std::function<void(bool)> completion)
{
    setLoading(true);
    NetworkService::exchangePointsProduct(
        productId, quantity,
        whileAlive<PointsViewModel>([completion = std::move(completion)](PointsViewModel& self, Result<bool> result) {
            self.setLoading(false);
            if (!result) {
                self.handleError(result.error());
                if (completion)
                    completion(false);
                return;
            }
            self.loadBalance();
            if (completion)
                completion(*result);
        }));
}

void PointsViewModel::exchangeProduct(int64_t productId, std::function<void(bool)> completion)
{
    exchangeProduct(productId, 1, std::move(completion));
}
