#include "ViewModels/TradeViewModel.h"

#include <iterator>
#include <utility>

#include "Constants/AppConstants.h"
#include "Services/Endpoints/MallEndpoints.h"

TradeViewModel::TradeViewModel() = default;

TradeViewModel::~TradeViewModel() = default;

void TradeViewModel::loadCategories()
{
    NetworkService::getProductCategories(
        whileAlive<TradeViewModel>([](TradeViewModel& self, Result<std::vector<ProductCategory>>&& result) {
            if (!result) {
                self.handleError(result.error());
                return;
            }
            self.categories = std::move(*result);
            self.notifySuccess();
        }));
}

void TradeViewModel::loadProducts(std::optional<std::string> keyword, bool refresh)
{
    const std::optional<PageTicket> ticket = paging.begin(refresh ? PageLoad::restart : PageLoad::next);
    if (!ticket)
        return;
    setLoading(true);
    NetworkService::getProducts(
        selectedCategoryId, std::move(keyword), static_cast<int>(ticket->page), AppConstants::pageSize, std::nullopt,
        whileAlive<TradeViewModel>([ticket = *ticket](TradeViewModel& self, Result<std::vector<ProductItem>>&& result) {
            if (!self.paging.accept(ticket))
                return;
            self.setLoading(false);
            if (!result) {
                self.handleError(result.error());
                return;
            }
            self.paging.arrived(ticket, std::move(*result));
            self.notifySuccess();
        }));
}

void TradeViewModel::loadProductDetail(int64_t id, std::function<void(bool)> completion)
{
    setLoading(true);
    NetworkService::getProductDetail(
        id, whileAlive<TradeViewModel>([completion = std::move(completion)](TradeViewModel& self,
                                                                            Result<ProductItem>&& result) {
            self.setLoading(false);
            if (result) {
                self.currentProduct = std::move(*result);
                self.notifySuccess();
            } else {
                self.handleError(result.error());
            }
            if (completion)
                completion(result.has_value());
        }));
}

void TradeViewModel::addToCart(int64_t productId, int quantity, std::function<void(bool)> completion)
{
    setLoading(true);
    NetworkService::addToCart(productId, quantity,
                              whileAlive<TradeViewModel>([completion = std::move(completion)](TradeViewModel& self,
                                                                                              Result<bool>&& result) {
                                  self.setLoading(false);
                                  if (result)
                                      self.notifySuccess();
                                  else
                                      self.handleError(result.error());
                                  if (completion)
                                      completion(result.value_or(false));
                              }));
}

void TradeViewModel::selectCategory(std::optional<int64_t> categoryId)
{
    selectedCategoryId = categoryId;
    loadProducts(std::nullopt, true);
}
