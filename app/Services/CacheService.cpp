#include "Services/CacheService.h"

#include <algorithm>
#include <system_error>
#include <vector>

#include "Constants/AppConstants.h"
#include "Models/Coding/Utf8Validation.h"
#include "Models/UserModels.h"
#include "platform/core/Base64.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/FileLocations.h"
#include "platform/core/Keychain.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"

namespace {

// Keychain accounts of the access token and of the signed-in user.
namespace CacheKeys {
constexpr const char* token = AppConstants::tokenKey;
constexpr const char* user = AppConstants::userKey;
} // namespace CacheKeys

core::KeychainQuery sessionItemQuery(const char* account) {
    core::KeychainQuery query;
    query.service = CacheService::keychainServiceName;
    query.account = std::string(account);
    return query;
}

} // namespace

// One operation on the session, whole: the lock is held throughout, and whoever follows the session
// hears that it changed once the lock is let go (an observer may read the session again). Only the
// public operations take one, so none is ever inside another.
class CacheService::SessionChange {
public:
    explicit SessionChange(const CacheService& store)
        : store_(store),
          lock_(store.sessionMutex_),
          before_(store.generation_.load()) {}
    ~SessionChange() {
        const bool changed = store_.generation_.load() != before_;
        lock_.unlock();
        if (changed) core::NotificationCenter::defaultCenter().post(sessionChangedNotification);
    }
    SessionChange(const SessionChange&) = delete;
    SessionChange& operator=(const SessionChange&) = delete;

    bool holds(SessionGeneration generation) const { return store_.generation_.load() == generation; }

private:
    const CacheService& store_;
    std::unique_lock<std::recursive_mutex> lock_;
    SessionGeneration before_;
};

CacheService& CacheService::shared() {
    static CacheService instance;
    return instance;
}

CacheService::CacheService() { createCacheDirectoryIfNeeded(); }

// ---- keychain items ----

void CacheService::saveToKeychain(const std::optional<std::string>& value, const char* account) {
    if (!value) {
        removeFromKeychain(account);
        return;
    }
    core::Keychain& keychain = core::Keychain::shared();
    const core::KeychainQuery query = sessionItemQuery(account);
    if (keychain.update(query, *value) == core::KeychainStatus::itemNotFound) {
        core::KeychainQuery item = query;
        item.value = *value;
        keychain.add(item);
    }
}

std::optional<std::string> CacheService::loadFromKeychain(const char* account) const {
    std::expected<std::string, core::KeychainStatus> value =
        core::Keychain::shared().copyMatching(sessionItemQuery(account));
    if (!value || !isValidUtf8(*value)) return std::nullopt;
    return std::move(*value);
}

void CacheService::removeFromKeychain(const char* account) const {
    core::Keychain::shared().deleteItems(sessionItemQuery(account));
}

bool CacheService::isUsableToken(std::string_view token) {
    if (token.empty() || token.size() > maxTokenLength) return false;
    return std::all_of(token.begin(), token.end(), [](char c) { return c >= '!' && c <= '~'; });
}

std::optional<std::string> CacheService::loadTokenFromKeychain(const char* account) const {
    std::optional<std::string> stored = loadFromKeychain(account);
    if (!stored || stored->empty() || isUsableToken(*stored)) return stored;
    // Sent as it is, it would make every request fail before it leaves, with no 401 to end the
    // session: the user signs in again instead.
    core::log("[CacheService] the stored session holds a token that cannot be sent; signing out");
    clearSession();
    return std::nullopt;
}

std::optional<std::string> CacheService::token() const {
    SessionChange change(*this);
    return loadTokenFromKeychain(CacheKeys::token);
}

void CacheService::setToken(const std::optional<std::string>& token) {
    SessionChange change(*this);
    saveToKeychain(token, CacheKeys::token);
    ++generation_;
}

std::optional<std::string> CacheService::refreshToken() const {
    SessionChange change(*this);
    return loadTokenFromKeychain(AppConstants::refreshTokenKey);
}

void CacheService::setRefreshToken(const std::optional<std::string>& refreshToken) {
    SessionChange change(*this);
    saveToKeychain(refreshToken, AppConstants::refreshTokenKey);
    ++generation_;
}

bool CacheService::setSession(const std::string& token, const std::optional<std::string>& refreshToken) {
    SessionChange change(*this);
    if (!storeTokens(token, refreshToken)) return false;
    ++generation_;
    return true;
}

bool CacheService::storeTokens(const std::string& token, const std::optional<std::string>& refreshToken) {
    const std::optional<std::string> refresh =
        refreshToken && !refreshToken->empty() ? refreshToken : std::optional<std::string>();
    if (!isUsableToken(token) || (refresh && !isUsableToken(*refresh))) return false;
    // The refresh token goes first: where the keychain cannot write both at once, a crash between
    // the two leaves an old access token, which the new refresh token renews.
    const std::vector<core::KeychainChange> changes = {
        {AppConstants::refreshTokenKey, refresh, core::KeychainAccessibility::unspecified},
        {CacheKeys::token, token, core::KeychainAccessibility::unspecified},
    };
    core::Keychain::shared().apply(keychainServiceName, changes);
    return true;
}

CacheService::Session CacheService::session() const {
    SessionChange change(*this);
    // Read first: a token that cannot be sent ends the session, and the number read after says so.
    std::optional<std::string> token = loadTokenFromKeychain(CacheKeys::token);
    return Session{generation_.load(), std::move(token)};
}

std::optional<std::string> CacheService::tokenOf(SessionGeneration generation) const {
    return loadTokenOf(generation, CacheKeys::token);
}

std::optional<std::string> CacheService::refreshTokenOf(SessionGeneration generation) const {
    return loadTokenOf(generation, AppConstants::refreshTokenKey);
}

std::optional<std::string> CacheService::loadTokenOf(SessionGeneration generation, const char* account) const {
    SessionChange change(*this);
    if (!change.holds(generation)) return std::nullopt;
    std::optional<std::string> token = loadTokenFromKeychain(account);
    // A token that cannot be sent has just ended the session.
    if (!change.holds(generation)) return std::nullopt;
    return token;
}

bool CacheService::renewTokens(SessionGeneration generation, const std::string& token,
                               const std::optional<std::string>& refreshToken) {
    SessionChange change(*this);
    if (!change.holds(generation)) return false;
    if (refreshToken) return storeTokens(token, refreshToken);
    if (!isUsableToken(token)) return false;
    saveToKeychain(token, CacheKeys::token);
    return true;
}

bool CacheService::clearTokensOf(SessionGeneration generation) {
    SessionChange change(*this);
    if (!change.holds(generation)) return false;
    if (loadFromKeychain(CacheKeys::token) || loadFromKeychain(AppConstants::refreshTokenKey))
        tokensClearedOf_ = generation;
    removeFromKeychain(CacheKeys::token);
    removeFromKeychain(AppConstants::refreshTokenKey);
    return true;
}

bool CacheService::clearUserOf(SessionGeneration generation) {
    SessionChange change(*this);
    if (!change.holds(generation)) return false;
    clearSession();
    return true;
}

std::optional<UserItem> CacheService::currentUser() const { return loadUserFromKeychain(); }

void CacheService::setCurrentUser(const std::optional<UserItem>& user) {
    if (!user) {
        removeFromKeychain(CacheKeys::user);
        return;
    }
    saveUserToKeychain(*user);
}

// The user is kept as the Base64 text of its JSON (the record's own keys, dates as seconds since
// 2001), in the keychain like the tokens.
void CacheService::saveUserToKeychain(const UserItem& user) {
    saveToKeychain(core::Base64::encode(JsonObjectWriter::write(user, writeUserItem)), CacheKeys::user);
}

std::optional<UserItem> CacheService::loadUserFromKeychain() const {
    std::optional<std::string> stored = loadFromKeychain(CacheKeys::user);
    if (!stored) return std::nullopt;
    std::optional<std::string> json = core::Base64::decode(*stored);
    if (!json) return std::nullopt;
    Decoded<UserItem> user = decodeJson(*json, readUserItem, DecodeOptions::plain());
    if (!user) return std::nullopt;
    return std::move(*user);
}

bool CacheService::isVerified() const {
    std::optional<UserItem> user = currentUser();
    return user && user->verifiedAt.has_value();
}

bool CacheService::isLoggedIn() const {
    // token() has already dropped a stored token that cannot be sent.
    const std::optional<std::string> stored = token();
    return stored && !stored->empty();
}

void CacheService::clearUser() {
    SessionChange change(*this);
    clearSession();
}

void CacheService::clearSession() const {
    // Only a session that was stored ends (its tokens may have gone first, as a refused renewal
    // clears them): clearing a store that never held one (a guest's) changes nothing.
    const bool stored = tokensClearedOf_ == generation_.load() || loadFromKeychain(CacheKeys::token) ||
                        loadFromKeychain(AppConstants::refreshTokenKey) || loadFromKeychain(CacheKeys::user);
    clearKeychain();
    core::UserDefaults::standard().removeObject(signedInFlagKey);
    core::UserDefaults::standard().removeObject(remembersSessionKey);
    if (stored) ++generation_;
}

void CacheService::setRemembersSession(bool remembers) {
    core::UserDefaults::standard().setBool(remembersSessionKey, remembers);
}

void CacheService::clearSessionIfNotRemembered() {
    if (core::UserDefaults::standard().boolValue(remembersSessionKey) == false) clearUser();
}

void CacheService::clearKeychain() const {
    removeFromKeychain(CacheKeys::token);
    removeFromKeychain(AppConstants::refreshTokenKey);
    removeFromKeychain(CacheKeys::user);
}

// ---- file cache ----

std::filesystem::path CacheService::cacheDirectory() const {
    return core::FileLocations::cachesDirectory() / cacheFolderName;
}

void CacheService::createCacheDirectoryIfNeeded() const { core::FileLocations::privateFolder(cacheDirectory()); }

bool CacheService::isSafeCacheKey(std::string_view key) {
    if (key.empty() || key == "." || key == "..") return false;
    return key.find('/') == std::string_view::npos && key.find('\0') == std::string_view::npos;
}

std::optional<std::filesystem::path> CacheService::location(std::string_view key) const {
    if (!isSafeCacheKey(key)) return std::nullopt;
    return cacheDirectory() / std::filesystem::path(std::string(key));
}

void CacheService::saveText(std::string_view jsonText, std::string_view key) {
    const std::optional<std::filesystem::path> file = location(key);
    if (!file || !JsonDocument::parse(jsonText)) return;
    createCacheDirectoryIfNeeded();
    // Written through a temporary file, so a crash never leaves half a document behind.
    core::AtomicFile::write(*file, jsonText, 0600);
}

std::optional<std::string> CacheService::loadText(std::string_view key) const {
    const std::optional<std::filesystem::path> file = location(key);
    if (!file) return std::nullopt;
    std::error_code error;
    if (!std::filesystem::is_regular_file(*file, error)) return std::nullopt;
    return core::AtomicFile::read(*file);
}

void CacheService::remove(std::string_view key) {
    const std::optional<std::filesystem::path> file = location(key);
    if (!file) return;
    std::error_code error;
    std::filesystem::remove(*file, error);
}

void CacheService::clearAll() {
    std::error_code error;
    std::filesystem::remove_all(cacheDirectory(), error);
    createCacheDirectoryIfNeeded();
    clearUser();
}
