/*
 * Reads and writes the membership status as JSON, both functions using the same four keys.
 */
#include "Views/Vip/VipStatus.h"

#include <utility>

namespace MyVipStatus {

Decoded<VipStatus> readVipStatus(JsonObjectReader& r) {
    VipStatus status;
    r.required("level", status.level);
    r.required("levelName", status.levelName);
    // The one key a reply may lack: expireAt then stays empty.
    r.optional("expireAt", status.expireAt);
    r.required("benefits", status.benefits);
    return r.finish(std::move(status));
}

void writeVipStatus(JsonObjectWriter& w, const VipStatus& status) {
    w.always("level", status.level);
    w.always("levelName", status.levelName);
    w.whenPresent("expireAt", status.expireAt);
    w.always("benefits", status.benefits);
}

} // namespace MyVipStatus
