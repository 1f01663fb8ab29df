#pragma once

#include <nlohmann/json_fwd.hpp>

#include <expected>
#include <cstdint>
#include <filesystem>
#include <functional>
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

// The bounds a stored quantity and date must keep: whole numbers, at least one of a product and
// at most maxQuantity, dates from 1970 to the year 9999 in milliseconds.
inline constexpr int maxStoredQuantity = 1000;
inline constexpr std::int64_t maxStoredDateMilliseconds = 253'402'300'799'999;

// A purchase as the store file and the receipt write it: {"transaction_id",
// "original_transaction_id", "product_id", "quantity", "purchase_date_ms"}.
nlohmann::json purchaseToJson(const PurchaseRecord& purchase);
// Throws on an entry that is not written that way, or whose quantity or date is out of bounds.
PurchaseRecord purchaseFromJson(const nlohmann::json& entry);

// The payment queue's memory across runs, one JSON file readable by the user alone, rewritten
// whole and atomically: the transactions not finished yet and every purchase made. Several
// processes may share the file: update() holds a lock beside it ("<name>.lock") while it reads
// what is there now, lets the caller merge into it, and writes the result.
class TransactionStore {
public:
    struct Contents {
        std::vector<PaymentTransaction> transactions;
        std::vector<PurchaseRecord> purchases;
    };

    explicit TransactionStore(std::filesystem::path file) : file_(std::move(file)) {}
    const std::filesystem::path& file() const { return file_; }

    // What the file holds (nothing when there is no file). A damaged file is moved aside as
    // "<name>.corrupt" and answered as an error saying so; a file that cannot be read is left as
    // it is and answered as an error too; the queue then starts empty.
    std::expected<Contents, std::string> load() const;
    // Under the lock: reads the file as it is now (a damaged one is set aside and read as empty),
    // hands it to `merge` and writes what `merge` left. A file that cannot be read is not written
    // over: the error is answered and nothing is written.
    std::error_code update(const std::function<void(Contents& onFile)>& merge) const;
    // Writes `contents` as the whole file, under the lock.
    std::error_code save(const Contents& contents) const;

private:
    std::error_code write(const Contents& contents) const;

    std::filesystem::path file_;
};

} // namespace services
