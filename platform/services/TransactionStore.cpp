/*
 * Keeps the payment queue's unfinished transactions and its purchases in one JSON file and turns
 * them back into objects, treating whatever does not fit the written form as damage. Reading goes
 * from load() through the per-entry converters, which throw; load() alone catches, sets the file
 * aside and answers an error. Writing goes through update() or save(), which take the file lock
 * and then share write(). The lock must be held from the read to the write in update(), or two
 * processes could overwrite each other's entries.
 */
#include "platform/services/TransactionStore.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <optional>
#include <stdexcept>

#include "platform/core/AtomicFile.h"
#include "platform/core/FileLock.h"

namespace services {

namespace {

using json = nlohmann::json;

constexpr int formatVersion = 1;

// Rounds to the nearest millisecond because seconds held in a double are rarely exact: a product
// that lands just under 1001 still becomes 1001, where a plain cast would give 1000.
std::int64_t milliseconds(core::Date date) { return std::llround(date.timeIntervalSince1970 * 1000.0); }
core::Date dateFromMilliseconds(std::int64_t ms) { return core::Date{static_cast<double>(ms) / 1000.0}; }

[[noreturn]] void damaged() { throw std::runtime_error("damaged transaction file"); }

// A whole number from lowest to highest; anything else (a fraction, 1e300, a text) is damage.
std::int64_t wholeNumber(const json& value, std::int64_t lowest, std::int64_t highest) {
    // The parser keeps non-negative integers as unsigned, so these are compared with the upper
    // bound before the cast; 18446744073709551615 would otherwise turn into -1. This needs
    // `highest` to be non-negative. A number written as 1.0 is a float to the parser and fails the
    // integer test below.
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(highest) || static_cast<std::int64_t>(number) < lowest) damaged();
        return static_cast<std::int64_t>(number);
    }
    if (!value.is_number_integer()) damaged();
    const auto number = value.get<std::int64_t>();
    if (number < lowest || number > highest) damaged();
    return number;
}

int quantityFrom(const json& value) { return static_cast<int>(wholeNumber(value, 1, maxStoredQuantity)); }
core::Date dateFrom(const json& value) {
    return dateFromMilliseconds(wholeNumber(value, 0, maxStoredDateMilliseconds));
}

// Compares with describe(), the same function toJson() writes with, so the spelling lives in one
// place. A new state must be added to this list too, or entries saved with it read back as damage.
std::optional<PaymentTransactionState> stateNamed(const std::string& name) {
    for (auto state :
         {PaymentTransactionState::purchasing, PaymentTransactionState::purchased, PaymentTransactionState::failed,
          PaymentTransactionState::restored, PaymentTransactionState::deferred}) {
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
    // The optional fields are left out when unset, not written as null; transactionFrom() tests
    // for the key and would reject a null.
    if (t.error) entry["error"] = {{"domain", t.error->domain}, {"code", t.error->code}, {"message", t.error->message}};
    if (t.originalTransactionIdentifier) entry["original_id"] = *t.originalTransactionIdentifier;
    return entry;
}

// Throws on anything that is not as written above.
PaymentTransaction transactionFrom(const json& entry) {
    PaymentTransaction t;
    // at() throws on a missing key and get() on a wrong type, so each required field is checked
    // simply by being read.
    t.transactionIdentifier = entry.at("id").get<std::string>();
    const auto state = stateNamed(entry.at("state").get<std::string>());
    if (!state || t.transactionIdentifier.empty()) damaged();
    t.transactionState = *state;
    t.payment = {entry.at("product_id").get<std::string>(), quantityFrom(entry.at("quantity"))};
    t.transactionDate = dateFrom(entry.at("date_ms"));
    // The key is tested first because operator[] on a const json object must not be asked for a
    // key that is absent.
    if (entry.contains("error")) {
        const json& e = entry["error"];
        t.error =
            StoreError{e.at("domain").get<std::string>(), e.at("code").get<int>(), e.at("message").get<std::string>()};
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
    // The values are matched to PurchaseRecord's fields by position. The first three are all
    // strings, so swapping two of them, or reordering the struct, would still compile and mix up
    // the identifiers.
    return {entry.at("transaction_id").get<std::string>(), entry.at("original_transaction_id").get<std::string>(),
            entry.at("product_id").get<std::string>(), quantityFrom(entry.at("quantity")),
            dateFrom(entry.at("purchase_date_ms"))};
}

std::expected<TransactionStore::Contents, std::string> TransactionStore::load() const {
    Contents contents;
    try {
        const auto text = core::AtomicFile::readFile(file_);
        // A first run has no file yet, which is an empty store and not an error, so this case is
        // taken before the general read failure.
        if (!text && text.error() == core::AtomicFile::ReadFailure::missing) return contents;
        if (!text)
            return std::unexpected("the store's transaction file " + file_.filename().string() + " cannot be read");
        const json document = json::parse(*text);
        // Another version number counts as damage, so raising formatVersion without converting
        // here would set existing files aside.
        if (document.at("version").get<int>() != formatVersion) damaged();
        for (const json& entry : document.at("transactions")) contents.transactions.push_back(transactionFrom(entry));
        for (const json& entry : document.at("purchases")) contents.purchases.push_back(purchaseFromJson(entry));
    } catch (const std::exception&) {
        // Reached from any throw above. What was parsed up to then is dropped with `contents`, so
        // a caller gets the whole file or an error, not the entries before the bad one.
        core::AtomicFile::moveAside(file_);
        return std::unexpected("the store's transaction file was damaged and has been set aside as " +
                               file_.filename().string() + ".corrupt");
    }
    return contents;
}

std::error_code TransactionStore::update(const std::function<void(Contents& onFile)>& merge) const {
    // Held until the function returns, so it covers the read, the merge and the write. The end
    // calls write() and not save(), which would take the lock a second time.
    const core::FileLock lock(file_);
    if (lock.error()) return lock.error();
    // Tested apart from load(), whose error text does not tell an unreadable file from a damaged
    // one. Without this, value_or() below would turn an unreadable file into empty contents and
    // the write would replace it.
    if (const auto now = core::AtomicFile::readFile(file_);
        !now && now.error() == core::AtomicFile::ReadFailure::unreadable) {
        return std::make_error_code(std::errc::permission_denied);
    }
    Contents contents = load().value_or(Contents{});
    merge(contents);
    return write(contents);
}

std::error_code TransactionStore::save(const Contents& contents) const {
    // Nothing is read here, so entries another process has added since the caller's load are
    // replaced; update() is the way to keep them.
    const core::FileLock lock(file_);
    if (lock.error()) return lock.error();
    return write(contents);
}

std::error_code TransactionStore::write(const Contents& contents) const {
    // Takes no lock itself; the callers hold it. Both arrays are created up front so that an empty
    // list is still written as [], since load() requires both keys.
    json document = {{"version", formatVersion}, {"transactions", json::array()}, {"purchases", json::array()}};
    for (const PaymentTransaction& t : contents.transactions) document["transactions"].push_back(toJson(t));
    for (const PurchaseRecord& p : contents.purchases) document["purchases"].push_back(purchaseToJson(p));
    return core::AtomicFile::write(file_, document.dump(2), 0600);
}

} // namespace services
