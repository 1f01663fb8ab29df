/*
 * Answers the permission question from user defaults and supplies a device token that stays the
 * same between runs. install() hooks the application's registration to registerDevice(), which
 * gets the token from deviceToken() and hands it on. The token file is read and written on the
 * caller's thread; only the completions are put on the main queue.
 */
#include "platform/services/PushService.h"

#include <sys/random.h>

#include <cerrno>

#include "platform/core/AtomicFile.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/FileLocations.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/system/Application.h"

namespace services {

namespace {

std::expected<std::vector<std::uint8_t>, std::string> randomBytes(std::size_t count) {
    std::vector<std::uint8_t> bytes(count);
    std::size_t filled = 0;
    // getrandom() may return fewer bytes than asked for, so the loop carries on at the first
    // unfilled byte.
    while (filled < count) {
        const ssize_t got = getrandom(bytes.data() + filled, count - filled, 0);
        if (got < 0) {
            // A signal interrupted the call before any byte came, so it is tried again.
            if (errno == EINTR) continue;
            return std::unexpected("no random bytes for the device token");
        }
        filled += static_cast<std::size_t>(got);
    }
    return bytes;
}

} // namespace

PushService& PushService::shared() {
    static PushService service;
    return service;
}

std::filesystem::path PushService::tokenFile() { return core::FileLocations::appDataDirectory() / tokenFileName; }

void PushService::requestAuthorization(unsigned, AuthorizationCompletion completion) {
    // The answer is fixed here; changing the setting before the completion runs does not alter it.
    const bool granted = core::UserDefaults::standard().boolValue(notificationsAllowedKey).value_or(true);
    core::DispatchQueue::main().async([granted, completion = std::move(completion)] {
        if (completion) completion(granted, std::string());
    });
}

std::expected<std::vector<std::uint8_t>, std::string> PushService::deviceToken() const {
    const std::filesystem::path file = tokenFile();
    if (auto stored = core::AtomicFile::read(file); stored && stored->size() == tokenSize) {
        return std::vector<std::uint8_t>(stored->begin(), stored->end());
    } else if (stored) {
        // A token of the wrong length is damage: keep it for a look and start over.
        core::AtomicFile::moveAside(file);
    }
    auto token = randomBytes(tokenSize);
    if (!token) return token;
    // Built from iterators, not as a C string, so zero bytes in the token are kept and the size
    // check holds on the next read.
    const std::string contents(token->begin(), token->end());
    // A token that could not be stored is withheld, because the next call would make a different
    // one.
    if (std::error_code error = core::AtomicFile::write(file, contents, 0600)) {
        return std::unexpected("could not store the device token: " + error.message());
    }
    return token;
}

void PushService::registerDevice(RegistrationCompletion completion) {
    auto token = deviceToken();
    core::DispatchQueue::main().async([token = std::move(token), completion = std::move(completion)] {
        if (completion) completion(token);
    });
}

void PushService::install(ui::Application& application) {
    application.setPushRegistrar([](ui::Application::TokenResult result) {
        PushService::shared().registerDevice([result = std::move(result)](auto token) {
            if (token) result(std::move(*token), std::string());
            else result({}, token.error());
        });
    });
}

} // namespace services
