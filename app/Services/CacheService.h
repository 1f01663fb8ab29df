#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "Models/Coding/JsonDocument.h"
#include "Models/Coding/JsonObjectReader.h"
#include "Models/Coding/JsonObjectWriter.h"

struct UserItem;

// The session store: the access token, the refresh token and the signed-in user as keychain items
// (never in a plain file), plus a small cache of JSON documents by key in the caches folder.
// Nothing of them is held in memory: every read asks the keychain or the file system again, so the
// store may be used from any thread. Failures are silent: a failed read gives absent, a failed write
// leaves the previous state.
//
// What the store does keep in memory is which session is in hand, as a number (the generation) that
// moves on whenever a session begins (a sign-in: setSession, or a token written with setToken or
// setRefreshToken) or ends (clearUser, clearAll, a stored token that cannot be sent; clearing a
// store that holds no session changes nothing). Whatever is begun under one session (a request, a
// renewal, a socket) carries its number, and once the number has moved on it belongs to no one:
// its answer is dropped, never stored, shown or sent again. A renewal of the session in hand
// changes its tokens but not its number (renewTokens).
class CacheService {
public:
    static CacheService& shared();

    using SessionGeneration = uint64_t;
    // The session in hand.
    SessionGeneration sessionGeneration() const { return generation_.load(); }
    // Posted on the thread that changed the session, once the change is stored (no object, no
    // information): whatever is tied to the session that ended lets go of it.
    static constexpr std::string_view sessionChangedNotification = "CacheServiceSessionChanged";
    // The session in hand and its access token, read together, for a request to carry.
    struct Session {
        SessionGeneration generation = 0;
        std::optional<std::string> token;
    };
    Session session() const;
    // The access or refresh token of session `generation`, while it is still the one in hand.
    std::optional<std::string> tokenOf(SessionGeneration generation) const;
    std::optional<std::string> refreshTokenOf(SessionGeneration generation) const;
    // The token renewal's writes. Each acts only while `generation` is still the session in hand,
    // and says whether it did: renewTokens stores the renewed access token, and the refresh token
    // that came with it when one did (the stored one stays otherwise), without changing session
    // (false too when a token is unusable); clearTokensOf deletes both tokens (the back end refused
    // the refresh token); clearUserOf signs the session out, as clearUser does.
    bool renewTokens(SessionGeneration generation, const std::string& token,
                     const std::optional<std::string>& refreshToken);
    bool clearTokensOf(SessionGeneration generation);
    bool clearUserOf(SessionGeneration generation);

    static constexpr const char* keychainServiceName = "com.morvexzembra.keychain";
    static constexpr const char* cacheFolderName = "QuenvaroCache";
    // A user-defaults flag that start-up once took as "signed in" even with no token beside it.
    // It signs no one in (see isLoggedIn); signing out still removes it, so no copy of it outlives
    // the session it stood for.
    static constexpr const char* signedInFlagKey = "isLoggedIn";

    // A token that could not travel in a request header (see isUsableToken) is no session: reading
    // one clears the stored session, as a sign-out does, and gives absent. An empty token reads as
    // an empty text. Writing either token begins a new session.
    std::optional<std::string> token() const;
    void setToken(const std::optional<std::string>& token);
    std::optional<std::string> refreshToken() const;
    void setRefreshToken(const std::optional<std::string>& refreshToken);
    // Stores a new session's access and refresh tokens in one write, so that a crash never leaves
    // the token of one session beside the refresh token of another; without a refresh token (absent
    // or empty) the stored one is removed. Stores nothing and returns false when a token is unusable;
    // otherwise a new session begins, and nothing of the one before lands in it.
    bool setSession(const std::string& token, const std::optional<std::string>& refreshToken);

    // A token the back end gave that can be sent back as "Bearer <token>": 1 to 8192 characters,
    // each a visible ASCII character (no space, control character or line break that would end or
    // split the header).
    static bool isUsableToken(std::string_view token);
    static constexpr size_t maxTokenLength = 8192;
    std::optional<UserItem> currentUser() const;
    void setCurrentUser(const std::optional<UserItem>& user);

    // The one answer to "is a user signed in", for start-up routing and the permission gate alike:
    // a usable access token is stored. An empty stored token is no session (no request could carry
    // it), and neither is the signed-in flag on its own.
    bool isLoggedIn() const;
    // A user is stored and carries a verification date.
    bool isVerified() const;

    // Deletes the three session items and the signed-in flag, so nothing left behind makes
    // start-up take a signed-out user for a signed-in one.
    void clearUser();

    // Whether the session outlives this run of the app (the sign-in screen's "记住登录状态"): a
    // session not remembered is ended at the next launch. Kept in the user defaults under this key
    // until the session is cleared.
    static constexpr const char* remembersSessionKey = "rememberLoginState";
    void setRemembersSession(bool remembers);
    // At launch, before anything reads the session: clears one the user chose not to remember.
    void clearSessionIfNotRemembered();

    // The file cache. A key names one file in the cache folder; a key that could name anything
    // else (empty, ".", "..", holding "/" or a NUL) is refused: nothing is written, nothing read.
    template <class T>
    void save(const T& value, RecordWriter<T> write, std::string_view key) {
        saveText(JsonObjectWriter::write(value, write), key);
    }
    template <class T>
    std::optional<T> load(std::string_view key, RecordReader<T> read) const {
        std::optional<std::string> text = loadText(key);
        if (!text) return std::nullopt;
        Decoded<T> value = decodeJson(*text, read, DecodeOptions::plain());
        if (!value) return std::nullopt;
        return std::move(*value);
    }
    // The same for a JSON document given as text (written only when it parses).
    void saveText(std::string_view jsonText, std::string_view key);
    std::optional<std::string> loadText(std::string_view key) const;
    void remove(std::string_view key);
    // Empties the cache folder and clears the session (sign-out, account deletion).
    void clearAll();

    std::filesystem::path cacheDirectory() const;
    static bool isSafeCacheKey(std::string_view key);

private:
    CacheService();
    void createCacheDirectoryIfNeeded() const;
    std::optional<std::filesystem::path> location(std::string_view key) const;

    void saveToKeychain(const std::optional<std::string>& value, const char* account);
    std::optional<std::string> loadFromKeychain(const char* account) const;
    void removeFromKeychain(const char* account) const;
    void saveUserToKeychain(const UserItem& user);
    std::optional<UserItem> loadUserFromKeychain() const;
    void clearKeychain() const;
    // A stored token, or absent (and the session cleared) when it cannot be sent.
    std::optional<std::string> loadTokenFromKeychain(const char* account) const;
    std::optional<std::string> loadTokenOf(SessionGeneration generation, const char* account) const;
    // Both tokens in one write; false, storing nothing, when one is unusable.
    bool storeTokens(const std::string& token, const std::optional<std::string>& refreshToken);
    // Clears the stored session, which ends it. The store keeps nothing of it in memory but its
    // number, so clearing it is no change of this object.
    void clearSession() const;

    // Held while the session is read or changed (recursive: a read may end the session), so that
    // what a renewal writes for one session never lands in another begun meanwhile.
    mutable std::recursive_mutex sessionMutex_;
    mutable std::atomic<SessionGeneration> generation_ = 1;
    // The session whose tokens clearTokensOf deleted: it is still one to end, though only its user
    // is left stored.
    SessionGeneration tokensClearedOf_ = 0;
    // Holds the lock over one operation, and posts sessionChangedNotification after it when the
    // session changed.
    class SessionChange;
};
