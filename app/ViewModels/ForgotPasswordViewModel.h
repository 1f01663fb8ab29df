#pragma once

#include <functional>
#include <optional>
#include <string>

#include "Services/Network/Result.h"
#include "ViewModels/BaseViewModel.h"

// Resetting a forgotten password: the back end texts a code to the phone, then takes the phone,
// that code and the new password. Both answers come as (success, a message to show); onLoading
// goes around each request and onError hears of a failed one. Nothing runs once the view model is
// gone.
class ForgotPasswordViewModel : public BaseViewModel {
public:
    using Completion = std::function<void(bool success, std::optional<std::string> message)>;

    ForgotPasswordViewModel();
    ~ForgotPasswordViewModel() override;

    // Always asks; the phone is sent as typed.
    void sendResetCode(std::string phone, Completion completion);
    // Checks, in order: phone, code and new password filled in, the password at least 6
    // characters and equal to the confirmation; the first that fails answers at once and nothing
    // is sent. Only the new password goes to the back end, not the confirmation.
    void resetPassword(std::string phone, std::string code, std::string newPassword, std::string confirmPassword,
                       Completion completion);

private:
    void answer(Result<bool> result, const char* successMessage, const Completion& completion);
};
