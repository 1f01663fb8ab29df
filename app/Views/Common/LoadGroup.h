#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "Services/Network/NetworkError.h"
#include "platform/core/DispatchGroup.h"
#include "platform/core/DispatchQueue.h"

// Several requests of one load, one outcome: each request's reply goes to its own handler as it
// comes, and once every request has answered, the end runs on the main queue with the first failure
// among them (none when all succeeded). Pair it with a LoadTicket when a later load may supersede
// this one, and wrap the handlers in the screen's whileAlive: the group itself holds no screen.
//
//     LoadGroup group;
//     NetworkService::getBalance(group.add(whileAlive(*this, [this](Result<BalanceInfoItem> r) {...})));
//     NetworkService::getRecords(1, 20, group.add(...));
//     group.notify(whileAlive(*this, [this](const std::optional<NetworkError>& firstFailure) {...}));
class LoadGroup {
public:
    LoadGroup() : state(std::make_shared<State>()) {}

    // The reply handler of one more request: it notes a failure, then runs `handler`. A handler
    // that does not run (its screen is gone) still counts the request as answered.
    template <class Handler>
    auto add(Handler handler) {
        state->group.enter();
        return [state = state, handler = std::move(handler)](auto result) mutable {
            if (!result && !state->firstFailure) state->firstFailure = result.error();
            handler(std::move(result));
            state->group.leave();
        };
    }

    // Runs `done` on the main queue once every request added so far has answered.
    void notify(std::function<void(const std::optional<NetworkError>& firstFailure)> done) {
        state->group.notify(core::DispatchQueue::main(),
                            [state = state, done = std::move(done)] { done(state->firstFailure); });
    }

private:
    struct State {
        core::DispatchGroup group;
        std::optional<NetworkError> firstFailure;
    };
    std::shared_ptr<State> state;
};
