#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/services/Product.h"
#include "platform/services/StoreError.h"

namespace services {

class ProductsRequest;

struct ProductsResponse {
    // In the order of the product file.
    std::vector<Product> products;
    // Asked for but not sold, in name order.
    std::vector<std::string> invalidProductIdentifiers;
};

// Hears how a products request went, on the main queue.
class ProductsRequestDelegate {
public:
    virtual ~ProductsRequestDelegate() = default;
    virtual void productsRequestDidReceive(ProductsRequest& request, const ProductsResponse& response) = 0;
    virtual void requestDidFail(ProductsRequest& request, const StoreError& error) = 0;
};

// Asks the store which of a set of products it sells. The answer comes later, on the main queue,
// while the request lives (its owner keeps it); a request answers once.
class ProductsRequest : public std::enable_shared_from_this<ProductsRequest> {
public:
    static std::shared_ptr<ProductsRequest> make(std::set<std::string> productIdentifiers);
    explicit ProductsRequest(std::set<std::string> productIdentifiers);

    const std::set<std::string>& productIdentifiers() const { return identifiers_; }
    // Held weakly.
    void setDelegate(std::weak_ptr<ProductsRequestDelegate> delegate) { delegate_ = std::move(delegate); }

    void start();
    // No answer after this.
    void cancel();

private:
    std::set<std::string> identifiers_;
    std::weak_ptr<ProductsRequestDelegate> delegate_;
    bool started_ = false;
    bool cancelled_ = false;
};

} // namespace services
