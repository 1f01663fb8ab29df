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
        whileAlive<TradeViewModel>([](TradeViewModel& self, Result<std::vector<ProductCategory>> result) {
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
    if (refresh) {
        currentPage = 1;
        hasMoreData = true;
        products.clear();
        ++productsGeneration;
        pendingPages = 0;
    }
    ++pendingPages;
    setLoading(true);
    const uint64_t generation = productsGeneration;
    NetworkService::getProducts(
        selectedCategoryId, std::move(keyword), currentPage, AppConstants::pageSize, std::nullopt,
        whileAlive<TradeViewModel>([generation, refresh](TradeViewModel& self, Result<std::vector<ProductItem>> result) {
            if (generation != self.productsGeneration)
                return;
            --self.pendingPages;
            self.setLoading(false);
            if (!result) {
                self.handleError(result.error());
                return;
            }
            std::vector<ProductItem>& page = *result;
            self.hasMoreData = static_cast<int>(page.size()) >= AppConstants::pageSize;
            if (refresh)
                self.products = std::move(page);
            else
                self.products.insert(self.products.end(), std::make_move_iterator(page.begin()),
                                     std::make_move_iterator(page.end()));
            ++self.currentPage;
            self.notifySuccess();
        }));
}

void TradeViewModel::loadProductDetail(int64_t id, std::function<void(bool)> completion)
{
    setLoading(true);
    NetworkService::getProductDetail(
        id, whileAlive<TradeViewModel>([completion = std::move(completion)](TradeViewModel& self,
                                                                            Result<ProductItem> result) {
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
                                                                                              Result<bool> result) {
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
