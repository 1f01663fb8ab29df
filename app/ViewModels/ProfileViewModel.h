#pragma once

#include <functional>
#include <optional>
#include <string>

#include "Models/UserModels.h"
#include "Services/Network/Result.h"
#include "ViewModels/BaseViewModel.h"
#include "ViewModels/LoadTicket.h"

// The signed-in user's own account: signing in, the profile and statistics, profile changes, and
// the registration and real-name forms, which are answered here on the device after a second
// without asking the back end. Each screen that needs one creates and owns its own.
class ProfileViewModel : public BaseViewModel {
public:
    // How long the registration and real-name answers take.
    static constexpr double localCheckDelay = 1.0;

    ProfileViewModel();
    ~ProfileViewModel() override;

    // Set by a sign-in and by each profile load; a failed load keeps the last one.
    std::optional<UserItem> currentUser;
    std::optional<UserStatsItem> userStats;

    // Signs in with a user name or phone number. A reply that carries a usable access token
    // replaces the stored session whole (both tokens and the user) and answers true, then
    // onSuccess; any other outcome answers false, then onError with why. A reply that claims
    // success without a usable token also empties the stored session, so nothing stale is left.
    // The completion runs first; nothing runs once this view model is gone.
    void login(std::string username, std::string password, std::function<void(bool success)> completion);
    // onLoading around the request; then onSuccess (the stored user is refreshed too) or onError.
    // `answered`, when given, gets the outcome after that. A later load drops the reply of one
    // still out: neither the callbacks nor `answered` hear of it.
    void loadUserProfile(std::function<void(Result<void>)> answered = nullptr);
    // onUpdate or onError, then `answered`; the loading flag is not touched. The latest load wins
    // as for the profile.
    void loadUserStats(std::function<void(Result<void>)> answered = nullptr);
    // Sends only the values given; onLoading around it, then onSuccess or onError, and the
    // completion (when given) with the outcome before either.
    void updateProfile(std::optional<std::string> nickname, std::optional<std::string> bio,
                       std::optional<std::string> avatar, std::function<void(bool success)> completion = nullptr);

    // Answered on the device, 1.0 s later, even if this view model is gone by then; nothing is sent
    // and nothing stored. Verification passes with a non-empty name and an ID number of more than
    // 14 characters; registration with a non-empty user name and a password of 6 characters or
    // more (phone and e-mail are not looked at). Characters are user-perceived ones.
    void verifyRealName(std::string realName, std::string idCard, std::function<void(bool success)> completion);
    void registerUser(std::string username, std::string password, std::optional<std::string> phone,
                      std::optional<std::string> email, std::function<void(bool success)> completion);

private:
    LoadTicket profileLoad;
    LoadTicket statsLoad;
};
