#pragma once

#include <optional>
#include <string>

#include "platform/core/Date.h"
#include "platform/services/StoreError.h"

namespace services {

struct Product;

// A request to buy `quantity` of a product.
struct Payment {
    std::string productIdentifier;
    int quantity = 1;

    static Payment forProduct(const Product& product, int quantity = 1);
    bool operator==(const Payment&) const = default;
};

enum class PaymentTransactionState { purchasing, purchased, failed, restored, deferred };

const char* describe(PaymentTransactionState state);

// One payment on its way through the queue, as it stands when an update reports it.
struct PaymentTransaction {
    std::string transactionIdentifier;
    PaymentTransactionState transactionState = PaymentTransactionState::purchasing;
    Payment payment;
    core::Date transactionDate;
    // Failed transactions only.
    std::optional<StoreError> error;
    // Restored transactions: the purchase they bring back.
    std::optional<std::string> originalTransactionIdentifier;
};

} // namespace services
