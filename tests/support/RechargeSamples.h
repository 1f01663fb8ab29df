#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "support/MockBackend.h"
#include "support/ReceiptVerifier.h"

// Records of the coin recharge as the back end sends them, and a back end that checks store
// receipts the way the real one does, for the purchase service and the recharge screens.
namespace testsupport::recharge {

nlohmann::json order(int64_t id, int64_t status, double amount = 6);
nlohmann::json amount(int64_t id, double yuan, double bonus = 0);
nlohmann::json method(int64_t id, const std::string& name, bool enabled = true);
nlohmann::json balance(double yuan, int64_t points = 0);
// A wallet record (integer status, a date).
nlohmann::json record(int64_t id, double yuan, int64_t status, const std::string& method = "apple",
                      const std::string& createdAt = "2026-01-02 10:00:00");

// The receipt routes of the recharge orders on a MockBackend: "/recharge/orders/{id}/iap-verify"
// credits an order (status 2) for a genuine receipt of this app, else answers 400;
// "/recharge/orders/{id}/confirm" answers the order as it stands. The handlers run on the mock's
// thread; what they saw is read under a lock.
class ReceiptCheckingBackend {
public:
    explicit ReceiptCheckingBackend(MockBackend& backend);

    // Every check refused, whatever the receipt (a back end that is down for receipts).
    void setRefusing(bool refusing);
    // The orders whose receipt was checked, in order, and those credited.
    std::vector<int64_t> verifiedOrders() const;
    std::vector<int64_t> creditedOrders() const;
    // Whether the last receipt sent was genuine.
    bool lastReceiptGenuine() const;

private:
    struct State {
        std::mutex mutex;
        ReceiptVerifier verifier;
        bool refusing = false;
        bool lastGenuine = false;
        std::vector<int64_t> verified;
        std::map<int64_t, int64_t> statuses;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace testsupport::recharge
