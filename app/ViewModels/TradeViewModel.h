#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Models/MallModels.h"
#include "ViewModels/LoadTicket.h"
#include "ViewModels/PagingViewModel.h"
#include "ViewModels/PagedList.h"

// The goods mall's catalogue for the product list and the product page: the categories, the
// products page by page under a category and a keyword, one product's details, and adding to the
// cart. Each screen owns its own.
//
// Every call of loadProducts sends its request; asking for one page at a time is the caller's
// part. A refresh supersedes every page still out: a reply of an earlier query is dropped, so it is
// never appended to the list the refresh started.
class TradeViewModel : public PagingViewModel {
public:
    TradeViewModel();
    ~TradeViewModel() override;

    // The pages received since creation or the last refresh, in the order they came.
    std::vector<ProductItem> products;
    std::vector<ProductCategory> categories;
    // The product of the last successful detail load.
    std::optional<ProductItem> currentProduct;
    // The last page that came was full, or none came since creation or the last refresh started.
    bool hasMoreData = true;
    // The category filter of every product request; none for all.
    std::optional<int64_t> selectedCategoryId;

    // Replaces the categories on success (onSuccess), else onError. No loading state. A later load
    // drops the reply of one still out.
    void loadCategories();
    // A refresh empties the list and starts again from page 1 at once; otherwise the next page is
    // asked for (nothing while one is out). The keyword goes out as given (none: no keyword).
    // onLoading(true), then onLoading(false) and onSuccess or onError; a failure keeps the page
    // counter, so the same page is asked for next time.
    void loadProducts(std::optional<std::string> keyword = std::nullopt, bool refresh = false);
    // The same, told how: `restart` (another query: the products go at once), `refresh` (the same
    // query again: they stay until page 1 replaces them, and a failure keeps them) or `next`.
    void loadProducts(std::optional<std::string> keyword, PageLoad load);
    // A page of the current query is out (one of a superseded query does not count).
    bool isLoadingProducts() const { return paging.isLoading(); }
    // onLoading around it; currentProduct replaced on success (onSuccess), kept on failure (onError).
    // The completion, when given, gets the outcome first. A later load drops the reply of one still
    // out.
    void loadProductDetail(int64_t id, std::function<void(bool loaded)> completion = nullptr);
    // onLoading around it; the completion gets the outcome before onSuccess or onError arrive.
    void addToCart(int64_t productId, int quantity = 1, std::function<void(bool success)> completion = nullptr);
    // Sets the filter and loads page 1 again, with `keyword` when given.
    void selectCategory(std::optional<int64_t> categoryId, std::optional<std::string> keyword = std::nullopt);

private:
    // The page the next non-refreshing load asks for.
    int currentPage = 1;
    PagedList<ProductItem> paging{products, currentPage, hasMoreData};
    LoadTicket categoriesLoad;
    LoadTicket detailLoad;
};
