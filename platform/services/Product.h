#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/services/StoreError.h"

namespace services {

// One thing the store sells, as the product file describes it.
struct Product {
    std::string productIdentifier;
    std::string localizedTitle;
    std::string localizedDescription;
    double price = 0;
    // ISO 4217 ("CNY").
    std::string currencyCode;

    // The price as the user's locale writes money ("¥6.00").
    std::string localizedPrice() const;
};

// The store's list of products: a JSON array of {"identifier", "title", "description", "price",
// "currency"} in the bundle's resources (StoreProducts.json), or the file the user-defaults key
// productsFileKey names.
class ProductCatalogue {
public:
    static constexpr const char* productsFileKey = "StoreProductsFile";
    static constexpr const char* resourceName = "StoreProducts";

    static std::filesystem::path productsFile();
    // Every product of the file, in its order; an error when the file cannot be read or an entry
    // is malformed (a list that is partly wrong is not trusted at all).
    static std::expected<std::vector<Product>, StoreError> load();
};

} // namespace services
