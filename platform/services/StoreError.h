#pragma once

#include <string>

namespace services {

// Why a product request or a payment failed.
struct StoreError {
    static constexpr const char* errorDomain = "StoreErrorDomain";
    enum Code : int {
        unknown = 0,
        clientInvalid = 1,
        // The buyer said no.
        paymentCancelled = 2,
        // The payment is malformed (a quantity below 1).
        paymentInvalid = 3,
        // Payments are switched off on this device, or the purchase was not approved.
        paymentNotAllowed = 4,
        // No product with that identifier in the store's list.
        storeProductNotAvailable = 5,
    };

    std::string domain = errorDomain;
    int code = unknown;
    // What the user is told; empty: the code's own words.
    std::string message;

    static StoreError make(Code code, std::string message = {});
    // The message, or the code's own words in the user's language.
    std::string localizedDescription() const;
};

} // namespace services
