/*
 * Sends two account requests that end in one shared answer step. Resetting a password first passes
 * local checks, and a refusal there reaches only the completion: no request starts and the loading
 * state is untouched. Past the checks, loading is switched on, the request goes out, and its reply
 * switches loading off before the outcome is told.
 */
#include "ViewModels/ForgotPasswordViewModel.h"

#include <utility>

#include "Services/Endpoints/AccountEndpoints.h"
#include "platform/core/Text.h"

ForgotPasswordViewModel::ForgotPasswordViewModel() = default;

ForgotPasswordViewModel::~ForgotPasswordViewModel() = default;

void ForgotPasswordViewModel::sendResetCode(std::string phone, Completion completion) {
    setLoading(true);
    NetworkService::forgotPassword(
        std::move(phone), whileAlive<ForgotPasswordViewModel>(
                              [completion = std::move(completion)](ForgotPasswordViewModel& self, Result<bool> result) {
                                  self.answer(std::move(result), "验证码已发送到您的手机", completion);
                              }));
}

void ForgotPasswordViewModel::resetPassword(std::string phone, std::string code, std::string newPassword,
                                            std::string confirmPassword, Completion completion) {
    // Stays null while the checks pass, and the else-if chain keeps the first message. With a
    // phone, a code and "abc12", five characters, the length check refuses before the confirmation
    // is compared.
    const char* refusal = nullptr;
    if (phone.empty()) refusal = "请输入手机号";
    else if (code.empty()) refusal = "请输入验证码";
    else if (newPassword.empty()) refusal = "请输入新密码";
    else if (core::Text::graphemeCount(newPassword) < 6) refusal = "密码至少6位";
    else if (newPassword != confirmPassword) refusal = "两次密码输入不一致";
    if (refusal) {
        if (completion) completion(false, refusal);
        return;
    }

    setLoading(true);
    NetworkService::resetPassword(
        std::move(phone), std::move(code), std::move(newPassword),
        whileAlive<ForgotPasswordViewModel>(
            [completion = std::move(completion)](ForgotPasswordViewModel& self, Result<bool> result) {
                self.answer(std::move(result), "密码重置成功，请使用新密码登录", completion);
            }));
}

void ForgotPasswordViewModel::answer(Result<bool> result, const char* successMessage, const Completion& completion) {
    // Ends loading before the outcome is told, so a completion that starts another request does
    // not have its loading state switched off by this reply.
    setLoading(false);
    if (!result) {
        handleError(result.error());
        if (completion) completion(false, result.error().errorDescription());
        return;
    }
    if (completion) completion(true, successMessage);
}
