#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "Services/CacheService.h"
#include "Services/NetworkService.h"
#include "support/FeedScreenTest.h"

namespace testsupport {

// The states users meet, shown as the tabs show screens (FeedScreenTest): the network down, the
// session expired, an empty list, texts longer than the sample data's, the keyboard up. Pictures
// of them go to "<family>/state-<what>.png".
class StateScreenTest : public FeedScreenTest {
protected:
    // A 40-character name and a 10-digit figure, the longest a screen is expected to hold.
    static constexpr const char* longName =
        "超长昵称的电竞玩家一号来自遥远的星辰大海之外的神秘国度而且还在继续加长到四十个字";
    static constexpr int64_t longFigure = 1234567890;

    // Every request from now on finds no server listening: the client reports it cannot connect.
    void goOffline() { NetworkService::setBaseURLOverride("http://127.0.0.1:1/api/v1"); }

    // A signed-in session whose token the server no longer takes, nor the renewal: every
    // request ends in "登录已过期，请重新登录".
    void expireSession() {
        CacheService::shared().setToken("expired-token");
        CacheService::shared().setRefreshToken("expired-refresh");
        backend().on("POST", "/auth/refresh", MockReply::envelope(nullptr, 401, "登录已过期", 401));
    }

    // Lets the road's repeats of failed sends (1, 2 and 4 s apart on the clock) run out, and the
    // screens show the outcome.
    void letRepeatsRunOut() {
        // Requests to a server that is not there are answered by the transport, not the back end:
        // each step waits until every started request has come back and been handled.
        for (int second = 0; second < 10; ++second) {
            EXPECT_TRUE(harness->waitUntilQuiet());
            harness->advance(1);
        }
        EXPECT_TRUE(harness->waitUntilQuiet());
    }

    // Lets the repeats run, second by second on the clock, until a toast holding `text` shows
    // (it stays up for a while, then leaves); false if none shows within half a minute on the
    // clock (each repeat may start a tick after its time, as its failure comes in).
    // As letRepeatsRunOutUntilToast, until the page itself shows a text holding `text` (a failure
    // page that says the failure in its own words, with no toast saying it again).
    bool letRepeatsRunOutUntilShown(const std::string& text) {
        for (int second = 0; second < 30; ++second) {
            EXPECT_TRUE(harness->waitUntilQuiet());
            if (harness->findContainingText(text)) return true;
            harness->advance(1);
        }
        EXPECT_TRUE(harness->waitUntilQuiet());
        return harness->findContainingText(text) != nullptr;
    }
    bool letRepeatsRunOutUntilToast(const std::string& text) {
        for (int second = 0; second < 30; ++second) {
            EXPECT_TRUE(harness->waitUntilQuiet());
            if (toastShows(text)) return true;
            harness->advance(1);
        }
        EXPECT_TRUE(harness->waitUntilQuiet());
        return toastShows(text);
    }

    // A page whose load failed says so in `words`, where a user sees them, with "重试", and none
    // of `emptyWords` (what it says when there is nothing to show) is on the screen.
    void expectFailedPage(const std::string& words, std::initializer_list<std::string_view> emptyWords = {}) {
        Toast::hide();
        harness->advance(1);
        EXPECT_TRUE(harness->shows(words)) << words;
        EXPECT_TRUE(harness->shows("重试")) << "a retry beside " << words;
        for (std::string_view empty : emptyWords) EXPECT_FALSE(harness->findByText(empty)) << empty;
    }

    // A page that an ended session left without content asks the user to sign in again, with a
    // button that does ("重新登录"), and offers no retry that would meet the same refusal.
    void expectSignInPage() {
        EXPECT_TRUE(harness->shows("登录已过期，请重新登录"));
        EXPECT_TRUE(harness->shows("重新登录")) << "a button that signs in";
        EXPECT_FALSE(harness->findByText("重试"));
    }
};

} // namespace testsupport
