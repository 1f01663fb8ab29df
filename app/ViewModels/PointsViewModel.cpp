/*
 * Keeps a points balance, a product list and a ledger list filled from network replies, and
 * exchanges points for a product. Both lists go through loadPage, where `refresh` becomes a
 * restart. Their two pagings write the same currentPage and hasMoreData, so one instance can page
 * through only one of the lists at a time. An exchange that gets an answer starts a new balance
 * read.
 */
#include "ViewModels/PointsViewModel.h"

#include <utility>

#include "Constants/AppConstants.h"
#include "Services/Endpoints/MembershipEndpoints.h"

PointsViewModel::PointsViewModel() = default;

PointsViewModel::~PointsViewModel() = default;

void PointsViewModel::loadBalance() {
    NetworkService::getBalance(
        whileAlive<PointsViewModel>(balanceLoad.begin([](PointsViewModel& self, Result<BalanceInfoItem> result) {
            if (!result) {
                self.handleError(result.error());
                return;
            }
            self.balance = std::move(*result);
            self.notifySuccess();
        })));
}

void PointsViewModel::loadPointsProducts(bool refresh) {
    loadPage<PointsViewModel>(
        productPaging, refresh ? PageLoad::restart : PageLoad::next,
        [this](int page, auto reply) {
            // Cleared in here because this runs only once the paging has given a ticket: a next
            // page refused while one is out leaves the flag as it was. A failed reply skips the
            // step below that sets it to true.
            productsAnswered = false;
            NetworkService::getPointsProducts(std::nullopt, page, AppConstants::pageSize, std::move(reply));
        },
        [](PointsViewModel& self, const PageTicket& ticket, std::vector<PointsProductItem> page) {
            self.productPaging.arrived(ticket, std::move(page));
            self.productsAnswered = true;
        });
}

void PointsViewModel::loadPointsRecords(std::optional<std::string> type, bool refresh) {
    loadPointsRecords(std::move(type), refresh ? PageLoad::restart : PageLoad::next);
}

void PointsViewModel::loadPointsRecords(std::optional<std::string> type, PageLoad load) {
    loadPage(recordPaging, load, [&type](int page, auto reply) {
        NetworkService::getPointsRecords(std::move(type), page, AppConstants::pageSize, std::move(reply));
    });
}

void PointsViewModel::exchangeProduct(int64_t productId, int quantity, std::function<void(bool)> completion) {
    setLoading(true);
    NetworkService::exchangePointsProduct(
        productId, quantity,
        whileAlive<PointsViewModel>([completion = std::move(completion)](PointsViewModel& self, Result<bool> result) {
            self.setLoading(false);
            if (!result) {
                self.handleError(result.error());
                if (completion) completion(false);
                return;
            }
            // Reached for an answer of false as well as true, since only an error returns above.
            // No success is notified here; the balance reply does that.
            self.loadBalance();
            if (completion) completion(*result);
        }));
}

void PointsViewModel::exchangeProduct(int64_t productId, std::function<void(bool)> completion) {
    // The explicit 1 selects the overload with a quantity; without it this function would call
    // itself.
    exchangeProduct(productId, 1, std::move(completion));
}
