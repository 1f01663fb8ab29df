/*
 * Reads two lists, sends new applications and works out the user's level from the approved ones.
 * Replies are bound through whileAlive, so one that comes after the view model's destruction is
 * dropped, and each list has a LoadTicket of its own, so reloading one does not disturb the other.
 * A list is stored before success is announced, because the callbacks run later on the main queue
 * and read the members then.
 */
#include "ViewModels/AuthCenterViewModel.h"

#include <utility>

#include "Services/Endpoints/CommunityEndpoints.h"

AuthCenterViewModel::AuthCenterViewModel() = default;

AuthCenterViewModel::~AuthCenterViewModel() = default;

void AuthCenterViewModel::loadAuthLevels() {
    NetworkService::getAuthLevels(whileAlive<AuthCenterViewModel>(
        levelsLoad.begin([](AuthCenterViewModel& self, Result<std::vector<AuthLevelItem>>&& result) {
            if (!result) {
                self.handleError(result.error());
                return;
            }
            self.authLevels = std::move(*result);
            self.notifySuccess();
        })));
}

void AuthCenterViewModel::loadApplications(std::function<void(Result<void>)> answered) {
    NetworkService::getMyAuthApplications(whileAlive<AuthCenterViewModel>(applicationsLoad.begin(
        [answered = std::move(answered)](AuthCenterViewModel& self, Result<std::vector<AuthApplicationItem>>&& result) {
            if (!result) {
                self.handleError(result.error());
                // Told of the failure even when it belongs to an ended session, which handleError
                // passes to no callback. It runs directly in the reply, whereas onError is queued
                // for the main queue.
                if (answered) answered(std::unexpected(result.error()));
                return;
            }
            self.applications = std::move(*result);
            self.notifySuccess();
            if (answered) answered({});
        })));
}

void AuthCenterViewModel::loadData() {
    loadAuthLevels();
    loadApplications();
}

void AuthCenterViewModel::applyForAuth(const std::string& authType, std::map<std::string, std::string> materials,
                                       std::function<void(bool)> completion) {
    if (applying) return;
    // Set before the request goes out, so that a second call made before the reply stops at the
    // guard above.
    applying = true;
    setLoading(true);
    NetworkService::applyAuth(
        authType, std::move(materials),
        whileAlive<AuthCenterViewModel>(
            [completion = std::move(completion)](AuthCenterViewModel& self, Result<AuthApplicationItem> result) {
                // Cleared on both outcomes and before the completion runs, so the completion may
                // itself start the next application.
                self.applying = false;
                self.setLoading(false);
                if (!result) {
                    self.handleError(result.error());
                    if (completion) completion(false);
                    return;
                }
                self.notifySuccess();
                if (completion) completion(true);
            }));
}

std::string AuthCenterViewModel::statusText(const AuthApplicationItem& application) {
    // A frozen application, or one of a code without a case, reads as the back end words it.
    const std::optional<AuthApplicationStatus> status = authApplicationStatusFromRawValue(application.status);
    // The missing status is tested first, as it must not be dereferenced. The fallback covers only
    // a text that is absent: one that is present but empty is returned as it is.
    if (!status || *status == AuthApplicationStatus::frozen) return application.statusText.value_or("未知状态");
    return displayText(*status);
}

AuthType AuthCenterViewModel::currentAuth() const {
    const AuthApplicationItem* latest = nullptr;
    for (const AuthApplicationItem& application : applications) {
        if (application.authStatus() != AuthApplicationStatus::approved) continue;
        // The comparison is strict, so an equal time does not displace the entry already found:
        // with approved entries updated at t1, t2 and t2, where t1 < t2, the second one is kept.
        if (!latest || latest->updatedAt < application.updatedAt) latest = &application;
    }
    return latest ? latest->authTypeValue() : AuthType::none;
}

std::vector<AuthType> AuthCenterViewModel::availableAuthTypes() {
    return {AuthType::yellow, AuthType::gold, AuthType::purple, AuthType::red, AuthType::blue};
}
