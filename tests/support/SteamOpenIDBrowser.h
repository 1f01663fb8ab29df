#pragma once

#include <map>
#include <optional>
#include <string>

namespace testsupport {

class MockBackend;
class ScreenHarness;

// The browser and the OpenID provider of a Steam sign-in, for tests: reads the sign-in request the
// app handed to the system opener, makes the provider's positive assertion for it (the fields a
// real provider signs, with a made-up signature, since the test's provider confirms whatever it is
// told to) and delivers the callback to the app's loopback return address, as the browser would.
class SteamOpenIDBrowser {
public:
    static constexpr const char* providerPath = "/openid/login";
    static constexpr const char* webAPIPath = "/ISteamUser/GetPlayerSummaries/v2/";

    // The provider on `backend`: check_authentication answers is_valid:true (or false).
    explicit SteamOpenIDBrowser(ScreenHarness& harness, bool confirms = true);

    MockBackend& backend() const;
    // The provider endpoint on the mock back end.
    std::string endpoint() const;
    // A loopback return address on a port nobody listens on.
    static std::string freeReturnURL(const std::string& path = "/steam/callback");

    // The query items of the last sign-in request the app opened; empty when none.
    std::map<std::string, std::string> request() const;
    // The provider's answer to the last request, as fields (name to value) for `steamId`, with a
    // fresh nonce at the wall clock's now; tests change fields before sending.
    std::map<std::string, std::string> assertion(const std::string& steamId) const;
    // GETs the return address named by the request's return_to (or `target` when given, a path and
    // raw query) with `fields` appended form-encoded; the HTTP status of the catcher's answer, or 0.
    int deliver(const std::map<std::string, std::string>& fields,
                std::optional<std::string> returnTo = std::nullopt) const;

private:
    ScreenHarness& harness_;
};

} // namespace testsupport
