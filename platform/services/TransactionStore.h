#pragma once

#include <nlohmann/json_fwd.hpp>

#include <expected>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/services/PaymentTransaction.h"

namespace services {

// One purchase as the receipt lists it.
struct PurchaseRecord {
    std::string transactionIdentifier;
    std::string originalTransactionIdentifier;
    std::string productIdentifier;
    int quantity = 1;
    core::Date purchaseDate;
};

// A purchase as the store file and the receipt write it: {"transaction_id",
// "original_transaction_id", "product_id", "quantity", "purchase_date_ms"}.
nlohmann::json purchaseToJson(const PurchaseRecord& purchase);
// Throws on an entry that is not written that way.
PurchaseRecord purchaseFromJson(const nlohmann::json& entry);

// The payment queue's memory across runs, one JSON file readable by the user alone, rewritten
// whole and atomically: the transactions not finished yet and every purchase made.
class TransactionStore {
public:
    struct Contents {
        std::vector<PaymentTransaction> transactions;
        std::vector<PurchaseRecord> purchases;
    };

    explicit TransactionStore(std::filesystem::path file) : file_(std::move(file)) {}
    const std::filesystem::path& file() const { return file_; }

    // What the file holds (nothing when there is no file). A damaged file is moved aside as
    // "<name>.corrupt" and answered as an error saying so; the queue then starts empty.
    std::expected<Contents, std::string> load() const;
    std::error_code save(const Contents& contents) const;

private:
    std::filesystem::path file_;
};

} // namespace services
