#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Models/AuthType.h"
#include "Models/CertificationModels.h"
#include "Services/Network/Result.h"
#include "ViewModels/BaseViewModel.h"
#include "ViewModels/LoadTicket.h"

// The badge verification centre: the levels the back end offers, the user's applications, the
// level granted (read from the applications) and the sending of a new application.
class AuthCenterViewModel : public BaseViewModel {
public:
    AuthCenterViewModel();
    ~AuthCenterViewModel() override;

    // Nothing shows them; kept as the back end lists them.
    std::vector<AuthLevelItem> authLevels;
    // The user's applications in the reply's order.
    std::vector<AuthApplicationItem> applications;

    // Each replaces its list and reports onSuccess, or onError keeping it, then `answered` (when
    // given) with the outcome. Never onLoading. A later load of a list drops the reply of the one
    // still out: neither the callbacks nor `answered` hear of it.
    void loadAuthLevels();
    void loadApplications(std::function<void(Result<void>)> answered = nullptr);
    // Both loads at once; their replies come in any order.
    void loadData();
    // onLoading around it; then onError and the completion with false, or onSuccess and the
    // completion with true. The new application is not added to `applications`. While one
    // application is out another sends nothing and answers nothing.
    void applyForAuth(const std::string& authType, std::map<std::string, std::string> materials,
                      std::function<void(bool success)> completion = nullptr);
    bool isApplying() const { return applying; }

    // By status code: 0 "待审核", 1 "审核中", 2 "已通过", 3 "已驳回"; any other its own text, else
    // "未知状态".
    static std::string statusText(const AuthApplicationItem& application);
    // The level of the approved application updated last (the earlier in the list on a tie);
    // none without one, or when that one names no level.
    AuthType currentAuth() const;
    // Every level but none, in rank order.
    static std::vector<AuthType> availableAuthTypes();

private:
    bool applying = false;
    LoadTicket levelsLoad;
    LoadTicket applicationsLoad;
};
