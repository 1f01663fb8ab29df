/*
 * Builds recharge JSON for tests and installs two order routes on a MockBackend. The iap-verify
 * route runs the receipt through ReceiptVerifier and stores status 2 on success, which the confirm
 * route then reports. Handlers and accessors share one State, locked by its mutex.
 */
#include "support/RechargeSamples.h"

#include <cstdlib>

namespace testsupport::recharge {

using nlohmann::json;

json order(int64_t id, int64_t status, double amount) {
    return {{"id", id},         {"order_no", "R" + std::to_string(id)},
            {"user_id", 7},     {"amount", amount},
            {"bonus", 0},       {"payment_method", "apple"},
            {"status", status}, {"created_at", "2026-01-02 10:00:00"}};
}

json amount(int64_t id, double yuan, double bonus) { return {{"id", id}, {"amount", yuan}, {"bonus", bonus}}; }

json method(int64_t id, const std::string& name, bool enabled) {
    return {{"id", id}, {"name", name}, {"is_enabled", enabled}};
}

json balance(double yuan, int64_t points) {
    return {{"balance", yuan}, {"points", points}, {"total_recharge", 0}, {"total_spent", 0}};
}

json record(int64_t id, double yuan, int64_t status, const std::string& method, const std::string& createdAt) {
    return {{"id", id},         {"user_id", 7},           {"amount", yuan}, {"bonus", 0}, {"payment_method", method},
            {"status", status}, {"created_at", createdAt}};
}

// The handlers hold their own reference to the state, so it outlives this object if the back end
// still has the routes.
ReceiptCheckingBackend::ReceiptCheckingBackend(MockBackend& backend) {
    std::shared_ptr<State> state = state_;
    // strtoll stops at the first non-digit: for "/recharge/orders/42/confirm" it starts at
    // "42/confirm" and yields 42.
    auto orderId = [](const RecordedRequest& request) {
        // "/recharge/orders/<id>/..."
        return std::strtoll(request.path.c_str() + std::string("/recharge/orders/").size(), nullptr, 10);
    };
    backend.on("POST", "/recharge/orders/{id}/iap-verify", [state, orderId](const RecordedRequest& request) {
        std::lock_guard lock(state->mutex);
        const int64_t id = orderId(request);
        // Noted before the check, so refused receipts are listed too, and an order sent twice
        // appears twice.
        state->verified.push_back(id);
        const json body = request.json();
        // A body without a string receipt becomes empty text, which fails verification and gets
        // the 400 reply.
        const std::string receipt = body.is_object() && body.contains("receipt") && body["receipt"].is_string()
                                        ? body["receipt"].get<std::string>()
                                        : std::string();
        // Set before refusing is consulted, so lastReceiptGenuine() can be true for a receipt that
        // was answered with 400. A refusal leaves the order's status as it was.
        state->lastGenuine = state->verifier.verify(receipt).has_value();
        if (state->refusing || !state->lastGenuine) return MockReply::envelope(nullptr, 400, "收据签名无效", 400);
        state->statuses[id] = 2;
        return MockReply::envelope(order(id, 2));
    });
    backend.on("POST", "/recharge/orders/{id}/confirm", [state, orderId](const RecordedRequest& request) {
        std::lock_guard lock(state->mutex);
        const int64_t id = orderId(request);
        const auto known = state->statuses.find(id);
        // An order that was never credited is answered with status 0. After a successful check of
        // order 5, confirming 5 gives status 2 while confirming 6 gives 0.
        return MockReply::envelope(order(id, known == state->statuses.end() ? 0 : known->second));
    });
}

void ReceiptCheckingBackend::setRefusing(bool refusing) {
    std::lock_guard lock(state_->mutex);
    state_->refusing = refusing;
}

std::vector<int64_t> ReceiptCheckingBackend::verifiedOrders() const {
    std::lock_guard lock(state_->mutex);
    return state_->verified;
}

// The ids come out ascending, since they are the map's keys, not in the order of crediting: 9
// credited before 4 gives 4, 9.
std::vector<int64_t> ReceiptCheckingBackend::creditedOrders() const {
    std::lock_guard lock(state_->mutex);
    std::vector<int64_t> credited;
    for (const auto& [id, status] : state_->statuses)
        if (status == 2) credited.push_back(id);
    return credited;
}

bool ReceiptCheckingBackend::lastReceiptGenuine() const {
    std::lock_guard lock(state_->mutex);
    return state_->lastGenuine;
}

} // namespace testsupport::recharge
