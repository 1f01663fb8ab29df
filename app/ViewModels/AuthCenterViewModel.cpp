#include "ViewModels/AuthCenterViewModel.h"

#include <utility>

#include "Services/Endpoints/CommunityEndpoints.h"

AuthCenterViewModel::AuthCenterViewModel() = default;

AuthCenterViewModel::~AuthCenterViewModel() = default;

void AuthCenterViewModel::loadAuthLevels() {
    NetworkService::getAuthLevels(
        whileAlive<AuthCenterViewModel>([](AuthCenterViewModel& self, Result<std::vector<AuthLevelItem>>&& result) {
            if (!result) {
                self.handleError(result.error());
                return;
            }
            self.authLevels = std::move(*result);
            self.notifySuccess();
        }));
}

void AuthCenterViewModel::loadApplications() {
    NetworkService::getMyAuthApplications(whileAlive<AuthCenterViewModel>(
        [](AuthCenterViewModel& self, Result<std::vector<AuthApplicationItem>>&& result) {
            if (!result) {
                self.handleError(result.error());
                return;
            }
            self.applications = std::move(*result);
            self.notifySuccess();
        }));
}

void AuthCenterViewModel::loadData() {
    loadAuthLevels();
    loadApplications();
}

void AuthCenterViewModel::applyForAuth(const std::string& authType, std::map<std::string, std::string> materials,
                                       std::function<void(bool)> completion) {
    if (applying) return;
    applying = true;
    setLoading(true);
    NetworkService::applyAuth(
        authType, std::move(materials),
        whileAlive<AuthCenterViewModel>(
            [completion = std::move(completion)](AuthCenterViewModel& self, Result<AuthApplicationItem> result) {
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
    switch (application.status) {
    case 0: return "待审核";
    case 1: return "审核中";
    case 2: return "已通过";
    case 3: return "已驳回";
    default: return application.statusText.value_or("未知状态");
    }
}

AuthType AuthCenterViewModel::currentAuth() const {
    const AuthApplicationItem* latest = nullptr;
    for (const AuthApplicationItem& application : applications) {
        if (application.authStatus() != AuthApplicationStatus::approved) continue;
        if (!latest || latest->updatedAt < application.updatedAt) latest = &application;
    }
    return latest ? latest->authTypeValue() : AuthType::none;
}

std::vector<AuthType> AuthCenterViewModel::availableAuthTypes() {
    return {AuthType::yellow, AuthType::gold, AuthType::purple, AuthType::red, AuthType::blue};
}
