/*
 * Turns a product into a payment request and names transaction states in plain text.
 */
#include "platform/services/PaymentTransaction.h"

#include "platform/services/Product.h"

namespace services {

Payment Payment::forProduct(const Product& product, int quantity) { return {product.productIdentifier, quantity}; }

const char* describe(PaymentTransactionState state) {
    switch (state) {
    case PaymentTransactionState::purchasing: return "purchasing";
    case PaymentTransactionState::purchased: return "purchased";
    case PaymentTransactionState::failed: return "failed";
    case PaymentTransactionState::restored: return "restored";
    case PaymentTransactionState::deferred: return "deferred";
    }
    // The switch has no default, so a compiler can warn about an unhandled enumerator; a value
    // outside the enum ends up here.
    return "purchasing";
}

} // namespace services
