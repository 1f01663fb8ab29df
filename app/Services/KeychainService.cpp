/*
 * Stores two tokens and the signed-in user as keychain items, one account each under a single
 * service name. Setters end in saveData or deleteItem and getters in readData; tokens pass through
 * as raw text, the user is turned into JSON and back. Nothing is cached in the object, so each
 * getter asks the keychain again. Getters report trouble as nullopt, and a failed save is only
 * logged.
 */
#include "Services/KeychainService.h"

#include "Models/Coding/Utf8Validation.h"
#include "Models/UserModels.h"
#include "platform/core/Keychain.h"
#include "platform/core/Log.h"

namespace {

constexpr const char* tokenAccount = "token";
constexpr const char* refreshTokenAccount = "refresh_token";
constexpr const char* userAccount = "user";

// Names one item by service and account alone; reads and deletes use it as it is, and saveData
// adds the value and accessibility.
core::KeychainQuery itemQuery(const char* account) {
    core::KeychainQuery query;
    query.service = KeychainService::serviceName;
    query.account = std::string(account);
    return query;
}

} // namespace

KeychainService& KeychainService::shared() {
    static KeychainService instance;
    return instance;
}

std::optional<std::string> KeychainService::token() const { return readString(tokenAccount); }

// Only nullopt deletes the item: a token that is present but empty is still saved.
void KeychainService::setToken(const std::optional<std::string>& token) {
    if (token) saveString(*token, tokenAccount);
    else deleteString(tokenAccount);
}

std::optional<std::string> KeychainService::refreshToken() const { return readString(refreshTokenAccount); }

void KeychainService::setRefreshToken(const std::optional<std::string>& refreshToken) {
    if (refreshToken) saveString(*refreshToken, refreshTokenAccount);
    else deleteString(refreshTokenAccount);
}

std::optional<UserItem> KeychainService::currentUser() const {
    std::optional<std::string> bytes = readData(userAccount);
    if (!bytes) return std::nullopt;
    // Stored bytes that no longer decode as a user read as no user; the item itself stays in place
    // until the next write or delete.
    Decoded<UserItem> user = decodeJson(*bytes, readUserItem, DecodeOptions::plain());
    if (!user) return std::nullopt;
    return std::move(*user);
}

void KeychainService::setCurrentUser(const std::optional<UserItem>& user) {
    if (!user) {
        deleteString(userAccount);
        return;
    }
    saveData(JsonObjectWriter::write(*user, writeUserItem), userAccount);
}

void KeychainService::clearAll() {
    // The account is left unset on purpose: with one, the delete would cover that single item and
    // not the whole service.
    core::KeychainQuery query;
    query.service = serviceName;
    core::Keychain::shared().deleteItems(query);
}

void KeychainService::saveString(const std::string& value, const char* key) { saveData(value, key); }

std::optional<std::string> KeychainService::readString(const char* key) const {
    std::optional<std::string> bytes = readData(key);
    if (!bytes || !isValidUtf8(*bytes)) return std::nullopt;
    return bytes;
}

void KeychainService::deleteString(const char* key) { deleteItem(key); }

// Delete, then add: the delete matches the account's stored item whatever its value, so the add
// never meets a duplicate.
void KeychainService::saveData(const std::string& bytes, const char* key) {
    core::KeychainQuery item = itemQuery(key);
    item.value = bytes;
    item.accessible = core::KeychainAccessibility::afterFirstUnlockThisDeviceOnly;
    core::Keychain& keychain = core::Keychain::shared();
    keychain.deleteItems(item);
    // The delete has already run, so a failed add does not bring the old value back, and the
    // caller learns nothing of it.
    const core::KeychainStatus status = keychain.add(item);
    if (status != core::KeychainStatus::success)
        core::log("Keychain save failed with status: " + std::to_string(core::statusCode(status)));
}

std::optional<std::string> KeychainService::readData(const char* key) const {
    std::expected<std::string, core::KeychainStatus> value = core::Keychain::shared().copyMatching(itemQuery(key));
    // A missing item and a failed read look the same to callers, since the status is dropped here.
    if (!value) return std::nullopt;
    return std::move(*value);
}

void KeychainService::deleteItem(const char* key) { core::Keychain::shared().deleteItems(itemQuery(key)); }
