/*
 * Stores, finds and removes passwords through libsecret's blocking calls, keeping no state of its
 * own. Each operation describes its items with an attribute table, makes the call and turns the
 * outcome into a KeychainStatus: a reported error is logged and becomes io, and no match becomes
 * itemNotFound. Storing overwrites a matching item, so add and update look first, and only then
 * write. The availability check also decides whether the library can be opened, so it belongs
 * before the other calls.
 */
#include "platform/core/SecretServiceKeychainBackend.h"

#include <libsecret/secret.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/OnDemandLibraries.h"
#include "platform/core/SecretServiceLibrary.h"

namespace core {

namespace {

const SecretSchema* schema() {
    // The name is part of what libsecret matches, since no flag turns that off; changing it would
    // hide the items already stored. The entry with a null name ends the attribute list.
    static const SecretSchema value = {
        "orvelanthrium.GenericPassword",
        SECRET_SCHEMA_NONE,
        {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"account", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, {}}},
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &value;
}

struct HashTableDeleter {
    void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
using Attributes = std::unique_ptr<GHashTable, HashTableDeleter>;

// The table borrows the strings: they must outlive it.
Attributes attributes(const std::string& service, const std::optional<std::string>& account) {
    // Made without destroy functions, so releasing the table frees neither keys nor values.
    Attributes table(g_hash_table_new(g_str_hash, g_str_equal));
    g_hash_table_insert(table.get(), const_cast<char*>("service"), const_cast<char*>(service.c_str()));
    // Left out when there is no account, so that the table matches the service's items whatever
    // their account.
    if (account) g_hash_table_insert(table.get(), const_cast<char*>("account"), const_cast<char*>(account->c_str()));
    return table;
}

// Logs and clears a libsecret error; true when there was one.
bool failed(GError*& error, const char* what) {
    if (!error) return false;
    systemLog(std::string("[Keychain] Secret Service ") + what + " failed: " + error->message);
    g_clear_error(&error);
    return true;
}

// Creates the item or replaces the one with the same service and account; callers that care which
// must check beforehand.
KeychainStatus store(const std::string& service, const std::string& account, const std::string& value) {
    const Attributes attrs = attributes(service, account);
    // The explicit length keeps zero bytes inside the value; libsecret takes its own copy.
    SecretValue* secret = secret_value_new(value.data(), static_cast<gssize>(value.size()), "application/octet-stream");
    const std::string label = service + " (" + account + ")";
    GError* error = nullptr;
    const gboolean stored = secret_password_storev_binary_sync(schema(), attrs.get(), SECRET_COLLECTION_DEFAULT,
                                                               label.c_str(), secret, nullptr, &error);
    secret_value_unref(secret);
    if (failed(error, "store") || !stored) return KeychainStatus::io;
    return KeychainStatus::success;
}

// The accounts of the service's items; absent on a bus error.
std::optional<std::vector<std::string>> accountsOf(const std::string& service) {
    const Attributes attrs = attributes(service, std::nullopt);
    GError* error = nullptr;
    // Without SECRET_SEARCH_ALL only one match would come back. The secrets themselves are not
    // requested, as only the attributes are read.
    GList* found = secret_password_searchv_sync(schema(), attrs.get(), SecretSearchFlags(SECRET_SEARCH_ALL), nullptr,
                                                &error);
    if (failed(error, "search")) return std::nullopt;
    std::vector<std::string> accounts;
    for (GList* node = found; node; node = node->next) {
        // Returns a new reference, released at the end of each round, after the account has been
        // copied out.
        GHashTable* itemAttributes = secret_retrievable_get_attributes(SECRET_RETRIEVABLE(node->data));
        if (const auto* account = static_cast<const char*>(g_hash_table_lookup(itemAttributes, "account"))) {
            accounts.emplace_back(account);
        }
        g_hash_table_unref(itemAttributes);
    }
    // Frees the list and drops the reference held on each item.
    g_list_free_full(found, g_object_unref);
    return accounts;
}

} // namespace

bool SecretServiceKeychainBackend::isAvailable() {
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!bus || !*bus) return false;
    if (!secretServiceLibrary().usableFor("The Secret Service keychain")) return false;
    const std::string probe = "orvelanthrium.probe";
    const Attributes attrs = attributes(probe, std::nullopt);
    GError* error = nullptr;
    // Finding nothing is a good answer: a null value without an error shows that the service
    // replied. An error is cleared unlogged and means unavailable.
    SecretValue* value = secret_password_lookupv_binary_sync(schema(), attrs.get(), nullptr, &error);
    if (value) secret_value_unref(value);
    if (!error) return true;
    g_clear_error(&error);
    return false;
}

KeychainStatus SecretServiceKeychainBackend::add(const std::string& service, const std::string& account,
                                                 const std::string& value, KeychainAccessibility) {
    const auto existing = copy(service, account);
    if (existing) return KeychainStatus::duplicateItem;
    // Only a clear "not found" allows the write; after a failed lookup, storing could overwrite an
    // item that does exist.
    if (existing.error() != KeychainStatus::itemNotFound) return existing.error();
    return store(service, account, value);
}

KeychainStatus SecretServiceKeychainBackend::update(const std::string& service,
                                                    const std::optional<std::string>& account,
                                                    const std::string& value) {
    std::vector<std::string> accounts;
    if (account) {
        const auto existing = copy(service, account);
        // Without this check, store would create the missing item instead of reporting it.
        if (!existing) return existing.error();
        accounts.push_back(*account);
    } else {
        auto all = accountsOf(service);
        if (!all) return KeychainStatus::io;
        if (all->empty()) return KeychainStatus::itemNotFound;
        accounts = std::move(*all);
    }
    // Stops at the first failure without undoing: if the second of three accounts fails, the first
    // has the new value and the third keeps the old one.
    for (const std::string& each : accounts) {
        if (const KeychainStatus status = store(service, each, value); status != KeychainStatus::success) return status;
    }
    return KeychainStatus::success;
}

std::expected<std::string, KeychainStatus> SecretServiceKeychainBackend::copy(
    const std::string& service, const std::optional<std::string>& account) {
    const Attributes attrs = attributes(service, account);
    GError* error = nullptr;
    // With no account, several items may match and libsecret hands back one of them.
    SecretValue* secret = secret_password_lookupv_binary_sync(schema(), attrs.get(), nullptr, &error);
    if (failed(error, "lookup")) return std::unexpected(KeychainStatus::io);
    if (!secret) return std::unexpected(KeychainStatus::itemNotFound);
    gsize length = 0;
    const gchar* bytes = secret_value_get(secret, &length);
    // The bytes belong to the secret, so they are copied before it is released; the length, not a
    // terminator, marks their end.
    std::string value(bytes, length);
    secret_value_unref(secret);
    return value;
}

KeychainStatus SecretServiceKeychainBackend::remove(const std::string& service,
                                                    const std::optional<std::string>& account) {
    const Attributes attrs = attributes(service, account);
    GError* error = nullptr;
    // Clears every unlocked match, so without an account it covers the whole service. FALSE
    // without an error means nothing was removed.
    const gboolean removed = secret_password_clearv_sync(schema(), attrs.get(), nullptr, &error);
    if (failed(error, "clear")) return KeychainStatus::io;
    return removed ? KeychainStatus::success : KeychainStatus::itemNotFound;
}

} // namespace core
