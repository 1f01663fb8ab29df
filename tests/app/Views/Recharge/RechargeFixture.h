#pragma once

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "Services/CacheService.h"
#include "Services/NetworkService.h"
#include "Services/StoreKitIAPService.h"
#include "platform/core/UserDefaults.h"
#include "platform/services/PaymentQueue.h"
#include "platform/ui/controls/Button.h"
#include "support/PostScreenTest.h"
#include "support/RechargeSamples.h"
#include "support/SampleBackend.h"
#include "support/SampleScreenTest.h"

namespace rechargetest {

namespace samples = testsupport::recharge;
using nlohmann::json;
using testsupport::MockReply;
using testsupport::ScreenHarness;

// A recharge screen in a navigation stack above a plain first screen, on the manual clock, against
// the loopback back end, with a payment queue of the test's own whose buyer answers `decision`
// and the purchase service over it installed as the shared one.
class RechargeScreenTest : public posttest::PostScreenTest {
protected:
    void SetUp() override {
        PostScreenTest::SetUp();
        queue = std::make_unique<services::PaymentQueue>();
        queue->setBuyerDecider([this](const services::PaymentTransaction& tx, const services::Product&) {
            bought.push_back(tx.payment.productIdentifier);
            return services::PaymentQueue::BuyerAnswer{decision, std::nullopt};
        });
        StoreKitIAPService::install(StoreKitIAPService::make(*queue));
    }
    void TearDown() override {
        StoreKitIAPService::install(nullptr);
        PostScreenTest::TearDown();
        queue.reset();
        core::UserDefaults::standard().removeObject(services::ProductCatalogue::productsFileKey);
    }

    // Shows a plain screen at the root and pushes `screen` above it.
    void push(std::shared_ptr<ui::ViewController> screen) {
        show(std::make_shared<ui::ViewController>());
        navigation->pushViewController(std::move(screen), false);
        harness->advance(0.1);
    }
    void goBack() {
        navigation->popViewController(false);
        harness->advance(0.5);
    }
    // Another screen over this one, then back to it.
    void coverAndUncover() {
        navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
        harness->advance(0.5);
        goBack();
    }

    // The visible texts inside `root`, in tree order (a button's own title label left out).
    std::vector<std::string> textsIn(const ui::View* root) const {
        std::vector<std::string> texts;
        for (ui::View* view : harness->findAll([&](const ui::View& v) {
                 for (const ui::View* up = &v; up; up = up->superview())
                     if (up == root) return true;
                 return false;
             }))
            if (auto text = ScreenHarness::text(*view);
                text && !text->empty() && !dynamic_cast<const ui::Button*>(view->superview()))
                texts.push_back(*text);
        return texts;
    }
    // The system symbols shown inside `root`, in tree order.
    std::vector<std::string> symbolsIn(const ui::View* root) const {
        std::vector<std::string> symbols;
        for (ui::View* view : harness->findAll([&](const ui::View& v) {
                 for (const ui::View* up = &v; up; up = up->superview())
                     if (up == root) return true;
                 return false;
             }))
            if (std::string name = ScreenHarness::symbolName(*view); !name.empty()) symbols.push_back(name);
        return symbols;
    }
    bool shows(const std::string& text) const { return harness->findByText(text) != nullptr; }

    std::unique_ptr<services::PaymentQueue> queue;
    services::PaymentQueue::Decision decision = services::PaymentQueue::Decision::purchase;
    std::vector<std::string> bought;
};

// The same against the sample back end on loopback, signed in as its sample account.
class RechargeSampleScreenTest : public RechargeScreenTest {
protected:
    void SetUp() override {
        RechargeScreenTest::SetUp();
        sample = std::make_unique<testsupport::SampleBackend>();
        ASSERT_TRUE(sample->running()) << sample->failure();
        NetworkService::setBaseURLOverride(sample->baseURL());
        ASSERT_TRUE(testsupport::signInAsSampleAccount(*harness));
    }
    void TearDown() override {
        RechargeScreenTest::TearDown();
        CacheService::shared().clearUser();
        sample.reset();
    }

    std::unique_ptr<testsupport::SampleBackend> sample;
};

} // namespace rechargetest
