/*
 * Builds store errors and chooses the text a user sees: an error's own message wins, and the
 * code's wording is used only when that message is empty.
 */
#include "platform/services/StoreError.h"

#include "platform/ui/system/SystemText.h"

namespace services {

StoreError StoreError::make(Code code, std::string message) {
    StoreError error;
    error.code = code;
    error.message = std::move(message);
    return error;
}

std::string StoreError::localizedDescription() const {
    if (!message.empty()) return message;
    switch (code) {
    case clientInvalid: return ui::systemText("无法完成购买。", "The purchase cannot be made.");
    case paymentCancelled: return ui::systemText("已取消购买。", "The purchase was cancelled.");
    case paymentInvalid: return ui::systemText("购买信息无效。", "The purchase is not valid.");
    case paymentNotAllowed: return ui::systemText("此设备不允许购买。", "Purchases are not allowed on this device.");
    case storeProductNotAvailable: return ui::systemText("商品暂不可用。", "The product is not available.");
    // Takes unknown and, since code is a plain int, any number outside the enum.
    default: return ui::systemText("购买失败。", "The purchase failed.");
    }
}

} // namespace services
