#include "platform/services/TransactionStore.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <optional>
#include <stdexcept>

#include "platform/core/AtomicFile.h"

namespace services {

namespace {

using json = nlohmann::json;

constexpr int formatVersion = 1;

std::int64_t milliseconds(core::Date date) { return std::llround(date.timeIntervalSince1970 * 1000.0); }
core::Date dateFromMilliseconds(std::int64_t ms) { return core::Date{static_cast<double>(ms) / 1000.0}; }

[[noreturn]] void damaged() { throw std::runtime_error("damaged transaction file"); }

std::optional<PaymentTransactionState> stateNamed(const std::string& name) {
    for (auto state : {PaymentTransactionState::purchasing, PaymentTransactionState::purchased,
                       PaymentTransactionState::failed, PaymentTransactionState::restored,
                       PaymentTransactionState::deferred}) {
        if (name == describe(state)) return state;
    }
    return std::nullopt;
}

json toJson(const PaymentTransaction& t) {
    json entry = {{"id", t.transactionIdentifier},
                  {"state", describe(t.transactionState)},
                  {"product_id", t.payment.productIdentifier},
                  {"quantity", t.payment.quantity},
                  {"date_ms", milliseconds(t.transactionDate)}};
    if (t.error) entry["error"] = {{"domain", t.error->domain}, {"code", t.error->code}, {"message", t.error->message}};
    if (t.originalTransactionIdentifier) entry["original_id"] = *t.originalTransactionIdentifier;
    return entry;
}

// Throws on anything that is not as written above.
PaymentTransaction transactionFrom(const json& entry) {
    PaymentTransaction t;
    t.transactionIdentifier = entry.at("id").get<std::string>();
    const auto state = stateNamed(entry.at("state").get<std::string>());
    if (!state || t.transactionIdentifier.empty()) damaged();
    t.transactionState = *state;
    t.payment = {entry.at("product_id").get<std::string>(), entry.at("quantity").get<int>()};
    t.transactionDate = dateFromMilliseconds(entry.at("date_ms").get<std::int64_t>());
    if (entry.contains("error")) {
        const json& e = entry["error"];
        t.error = StoreError{e.at("domain").get<std::string>(), e.at("code").get<int>(), e.at("message").get<std::string>()};
    }
    if (entry.contains("original_id")) t.originalTransactionIdentifier = entry["original_id"].get<std::string>();
    return t;
}

} // namespace

json purchaseToJson(const PurchaseRecord& p) {
    return {{"transaction_id", p.transactionIdentifier},
            {"original_transaction_id", p.originalTransactionIdentifier},
            {"product_id", p.productIdentifier},
            {"quantity", p.quantity},
            {"purchase_date_ms", milliseconds(p.purchaseDate)}};
}

PurchaseRecord purchaseFromJson(const json& entry) {
    return {entry.at("transaction_id").get<std::string>(), entry.at("original_transaction_id").get<std::string>(),
            entry.at("product_id").get<std::string>(), entry.at("quantity").get<int>(),
            dateFromMilliseconds(entry.at("purchase_date_ms").get<std::int64_t>())};
}

std::expected<TransactionStore::Contents, std::string> TransactionStore::load() const {
    Contents contents;
    const auto text = core::AtomicFile::read(file_);
    if (!text) return contents;
    try {
        const json document = json::parse(*text);
        if (document.at("version").get<int>() != formatVersion) damaged();
        for (const json& entry : document.at("transactions")) contents.transactions.push_back(transactionFrom(entry));
        for (const json& entry : document.at("purchases")) contents.purchases.push_back(purchaseFromJson(entry));
    } catch (const std::exception&) {
        core::AtomicFile::moveAside(file_);
        return std::unexpected("the store's transaction file was damaged and has been set aside as " +
                               file_.filename().string() + ".corrupt");
    }
    return contents;
}

std::error_code TransactionStore::save(const Contents& contents) const {
    json document = {{"version", formatVersion}, {"transactions", json::array()}, {"purchases", json::array()}};
    for (const PaymentTransaction& t : contents.transactions) document["transactions"].push_back(toJson(t));
    for (const PurchaseRecord& p : contents.purchases) document["purchases"].push_back(purchaseToJson(p));
    return core::AtomicFile::write(file_, document.dump(2), 0600);
}

} // namespace services
