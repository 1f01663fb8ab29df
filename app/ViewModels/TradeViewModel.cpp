/*
 * Sends the catalogue requests, writes their replies into the public members and then reports
 * through the base class. Categories and product details each run under a ticket of their own,
 * while product pages go through the paging object, which is bound to products, currentPage and
 * hasMoreData. Choosing a category only sets the filter and hands over to loadProducts, which
 * copies that filter into the request, so the filter has to be set first.
 */
#include "ViewModels/TradeViewModel.h"

#include <iterator>
#include <utility>

#include "Constants/AppConstants.h"
#include "Services/Endpoints/MallEndpoints.h"

TradeViewModel::TradeViewModel() = default;

TradeViewModel::~TradeViewModel() = default;

void TradeViewModel::loadCategories() {
    NetworkService::getProductCategories(whileAlive<TradeViewModel>(
        categoriesLoad.begin([](TradeViewModel& self, Result<std::vector<ProductCategory>>&& result) {
            if (!result) {
                self.handleError(result.error());
                return;
            }
            self.categories = std::move(*result);
            self.notifySuccess();
        })));
}

void TradeViewModel::loadProducts(std::optional<std::string> keyword, bool refresh) {
    loadProducts(std::move(keyword), refresh ? PageLoad::restart : PageLoad::next);
}

void TradeViewModel::loadProducts(std::optional<std::string> keyword, PageLoad load) {
    // The keyword is captured by reference and then moved out, so this callable must run at most
    // once and before loadProducts returns. The category is a copy taken now.
    loadPage(paging, load, [categoryId = selectedCategoryId, &keyword](int page, auto reply) {
        NetworkService::getProducts(categoryId, std::move(keyword), page, AppConstants::pageSize, std::nullopt,
                                    std::move(reply));
    });
}

void TradeViewModel::loadProductDetail(int64_t id, std::function<void(bool)> completion) {
    setLoading(true);
    NetworkService::getProductDetail(
        id, whileAlive<TradeViewModel>(detailLoad.begin(
                [completion = std::move(completion)](TradeViewModel& self, Result<ProductItem>&& result) {
                    self.setLoading(false);
                    if (result) {
                        self.currentProduct = std::move(*result);
                        self.notifySuccess();
                    } else {
                        self.handleError(result.error());
                    }
                    // Runs after currentProduct is stored, so the completion can already read the
                    // new product.
                    if (completion) completion(result.has_value());
                })));
}

void TradeViewModel::addToCart(int64_t productId, int quantity, std::function<void(bool)> completion) {
    setLoading(true);
    NetworkService::addToCart(
        productId, quantity,
        whileAlive<TradeViewModel>([completion = std::move(completion)](TradeViewModel& self, Result<bool>&& result) {
            self.setLoading(false);
            if (result) self.notifySuccess();
            else self.handleError(result.error());
            // A failed request and a reply of false both give false here, though only the failure
            // goes to handleError.
            if (completion) completion(result.value_or(false));
        }));
}

void TradeViewModel::selectCategory(std::optional<int64_t> categoryId, std::optional<std::string> keyword) {
    selectedCategoryId = categoryId;
    loadProducts(std::move(keyword), true);
}
