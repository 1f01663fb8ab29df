/*
 * Checks how the base view model delivers its callbacks: they are queued for the main thread,
 * looked up when they run, and dropped once the model is gone. The fixture wires the four
 * callbacks to a log, and nothing appears there until `drain()` runs the queue, so tests can
 * change or destroy the model between firing and delivery.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Services/Network/NetworkError.h"
#include "ViewModels/BaseViewModel.h"
#include "platform/core/RunLoop.h"
#include "support/ManualClockTest.h"

namespace {

class BaseViewModelTest : public testsupport::ManualClockTest {
protected:
    // The callbacks capture the fixture, not the model, so the log can still be read after a test
    // has released the model.
    void SetUp() override {
        ManualClockTest::SetUp();
        model = std::make_unique<BaseViewModel>();
        model->onError = [this](const NetworkError& error) { log.push_back("error " + error.errorDescription()); };
        model->onLoading = [this](bool loading) { log.push_back(loading ? "loading" : "loaded"); };
        model->onSuccess = [this] { log.push_back("success"); };
        model->onUpdate = [this] { log.push_back("update"); };
    }

    std::unique_ptr<BaseViewModel> model;
    std::vector<std::string> log;
};

} // namespace

TEST_F(BaseViewModelTest, CallbacksRunLaterOnTheMainQueueInCallOrder) {
    model->setLoading(true);
    model->setLoading(false);
    model->handleError(NetworkError::unauthorized());
    model->notifySuccess();
    model->notifyUpdate();
    EXPECT_TRUE(log.empty()) << "nothing runs inside the call that fires it";

    drain();
    // Five calls give six entries because `notifySuccess` also fires an update; the last "update"
    // is from `notifyUpdate`.
    EXPECT_EQ(log, (std::vector<std::string>{"loading", "loaded", "error 登录已过期，请重新登录", "success", "update",
                                             "update"}));
}

TEST_F(BaseViewModelTest, CallbacksAreLookedUpWhenTheyRun) {
    model->notifySuccess();
    // `notifySuccess` has already been called, yet the cleared callback is skipped and its update
    // goes to the function assigned next.
    model->onSuccess = nullptr;
    model->onUpdate = [this] { log.push_back("new update"); };
    model->handleError(NetworkError::noData());
    model->onError = nullptr;
    drain();
    EXPECT_EQ(log, (std::vector<std::string>{"new update"})) << "only onUpdate, the one assigned in between";
}

TEST_F(BaseViewModelTest, NothingRunsOnceTheViewModelIsGone) {
    model->setLoading(true);
    model->notifySuccess();
    // Both notifications are still queued here, so delivery has to notice that the model no longer
    // exists.
    model.reset();
    drain();
    EXPECT_TRUE(log.empty());

    // A success callback that releases its view model skips the update that would follow.
    model = std::make_unique<BaseViewModel>();
    // The model is destroyed from inside its own callback, so its existence has to be checked
    // again between success and update.
    model->onSuccess = [this] {
        log.push_back("success");
        model.reset();
    };
    model->onUpdate = [this] { log.push_back("update"); };
    model->notifySuccess();
    drain();
    EXPECT_EQ(log, (std::vector<std::string>{"success"}));
}

TEST_F(BaseViewModelTest, FiringFromAnotherThreadDeliversOnTheMainThread) {
    std::vector<bool> onMain;
    model->onUpdate = [&onMain] { onMain.push_back(core::RunLoop::isMainThread()); };
    // Joining first makes sure the notification is queued before `drain()` runs.
    std::thread([this] { model->notifyUpdate(); }).join();
    drain();
    // Exactly one entry: the update ran once, and on the main thread.
    EXPECT_EQ(onMain, (std::vector<bool>{true}));
}
