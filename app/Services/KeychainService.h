#pragma once

#include <optional>
#include <string>

struct UserItem;

// A second accessor on the session store's keychain service, with accounts of its own ("token",
// "refresh_token", "user"; the user as its JSON bytes). A write replaces whatever the account held.
// clearAll() deletes every item of the service, the session store's included.
class KeychainService {
public:
    static KeychainService& shared();

    static constexpr const char* serviceName = "com.morvexzembra.keychain";

    std::optional<std::string> token() const;
    void setToken(const std::optional<std::string>& token);
    std::optional<std::string> refreshToken() const;
    void setRefreshToken(const std::optional<std::string>& refreshToken);
    std::optional<UserItem> currentUser() const;
    void setCurrentUser(const std::optional<UserItem>& user);

    void clearAll();

private:
    KeychainService() = default;

    void saveString(const std::string& value, const char* key);
    std::optional<std::string> readString(const char* key) const;
    void deleteString(const char* key);
    void saveData(const std::string& bytes, const char* key);
    std::optional<std::string> readData(const char* key) const;
    void deleteItem(const char* key);
};
