/*
 * Finds out which of a set of product identifiers are on sale and tells a delegate. start() only
 * queues the work; the main-queue block later loads the catalogue and reports either the error or
 * a response. Request and delegate are both held weakly until then, so if either is gone, or
 * cancel() came first, nothing is read or reported.
 */
#include "platform/services/ProductsRequest.h"

#include "platform/core/DispatchQueue.h"

namespace services {

std::shared_ptr<ProductsRequest> ProductsRequest::make(std::set<std::string> productIdentifiers) {
    return std::make_shared<ProductsRequest>(std::move(productIdentifiers));
}

ProductsRequest::ProductsRequest(std::set<std::string> productIdentifiers) : identifiers_(std::move(productIdentifiers)) {}

void ProductsRequest::start() {
    if (started_) return;
    started_ = true;
    std::weak_ptr<ProductsRequest> weakSelf = weak_from_this();
    core::DispatchQueue::main().async([weakSelf] {
        auto self = weakSelf.lock();
        if (!self || self->cancelled_) return;
        auto delegate = self->delegate_.lock();
        if (!delegate) return;
        auto catalogue = ProductCatalogue::load();
        if (!catalogue) {
            delegate->requestDidFail(*self, catalogue.error());
            return;
        }
        ProductsResponse response;
        // Matches are struck off as they are found: asked for {a, b, c} with a file listing c, a,
        // a, the response has c and a once each, and b is left as invalid.
        std::set<std::string> missing = self->identifiers_;
        for (Product& product : *catalogue) {
            if (missing.erase(product.productIdentifier) > 0) response.products.push_back(std::move(product));
        }
        response.invalidProductIdentifiers.assign(missing.begin(), missing.end());
        delegate->productsRequestDidReceive(*self, response);
    });
}

void ProductsRequest::cancel() { cancelled_ = true; }

} // namespace services
