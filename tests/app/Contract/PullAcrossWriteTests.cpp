// The screen contract's case (l), held on every screen of the writes table (ScreenWrites.h): a read
// the user asks for while a write is out (a pull, or the screen covered and shown again where it has
// no pull) is answered, also when the write's answer comes first. A write's answer outranks the
// reads begun before it, never one asked for after it began.
//
// The screen opened and loaded, the write made with its answer held behind a gate; the user's read
// asked for, every answer of the API from then on held behind a second gate and changed as a newer
// state of the server would be (each text a user reads in it marked, each yes or no turned over);
// the write's answer released and handled, then the reads': what the screen shows changes with
// them, and no spinner is left turning. A screen with a write left out of the writes table is left
// out here for the reason writesLeftOut gives, but for the writes this case makes itself (the
// coupon claim, on the claimable list).

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ContractProxy.h"
#include "ScreenWrites.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/lists/RefreshControl.h"
#include "platform/ui/lists/ScrollView.h"
#include "support/ScreenHarness.h"

// Named, not anonymous: the contract's files share a unity batch, and so their anonymous namespace.
namespace pullacrosswrite {

using contract::joined;
using contract::Proxy;
using contract::RecordedRequest;
using testsupport::MockGate;
using testsupport::MockReply;
using testsupport::ScreenHarness;

// What marks the answer of a read asked for after the write began.
constexpr std::string_view newerMarker = "新读";

void turnOver(nlohmann::json& value) {
    if (value.is_boolean()) value = !value.get<bool>();
    else if (value.is_structured())
        for (auto& child : value) turnOver(child);
}

// `reply` as a newer state of the server: its texts marked, each yes or no of its data turned over,
// so that whichever of them the screen shows differs from what it showed before.
MockReply newer(MockReply reply) {
    reply = Proxy::marked(std::move(reply), newerMarker);
    nlohmann::json body = nlohmann::json::parse(reply.body, nullptr, false);
    if (body.is_discarded() || !body.is_object() || !body.contains("data")) return reply;
    turnOver(body["data"]);
    reply.body = body.dump();
    return reply;
}

// Writes this case makes beyond the writes table, by the screen's name: a claim, which that table
// leaves out for what its own cases need (the claimable list shown from the start).
const std::map<std::string_view, contract::ScreenWrite>& writesOfThisCase() {
    static const std::map<std::string_view, contract::ScreenWrite> writes = {
        {"coupons",
         {"a coupon claimed on 领取优惠券",
          [](ScreenHarness& h) {
              auto* segments = h.find<ui::SegmentedControl>();
              if (!segments || segments->numberOfSegments() < 2) return false;
              segments->setSelectedSegmentIndex(1);
              segments->sendActions(ui::ControlEvent::ValueChanged);
              if (!h.waitUntilShown([&] { return !h.findAllByText("领取").empty(); }, 30)) return false;
              return h.tap(h.findAllByText("领取").front()) && h.waitUntilQuiet(30);
          },
          [](ScreenHarness&) { return true; }}},
    };
    return writes;
}

// Screens whose write is answered here, without reaching the back end: the sample account has one
// coupon to claim, and the claimable list read after its claim must still have one to show.
const std::set<std::string_view> answeredHere = {"coupons"};

// The writes of both tables, by the screen's name.
const contract::ScreenWrite& writeOf(const std::string& name) {
    if (const auto found = writesOfThisCase().find(name); found != writesOfThisCase().end()) return found->second;
    return contract::screenWrites().at(name);
}

std::vector<std::string> namesOfBoth() {
    std::vector<std::string> names = contract::namesOf(contract::screenWrites());
    for (const std::string& name : contract::namesOf(writesOfThisCase())) names.push_back(name);
    return names;
}

// Screens whose read shows elsewhere than the form their write is made from, and how a user gets
// to where it shows, by the screen's name.
const std::map<std::string_view, std::function<bool(ScreenHarness&)>>& whereTheReadShows() {
    static const std::map<std::string_view, std::function<bool(ScreenHarness&)>> steps = {
        {"ai-tool-home-detail",
         [](ScreenHarness& h) {
             // Its second segment, 历史, chosen as a tap chooses it.
             auto* segments = h.find<ui::SegmentedControl>();
             if (!segments || segments->numberOfSegments() < 2) return false;
             segments->setSelectedSegmentIndex(1);
             segments->sendActions(ui::ControlEvent::ValueChanged);
             return true;
         }},
    };
    return steps;
}

class PullAcrossWriteTest : public contract::ScreenCaseTest {
protected:
    void TearDown() override {
        writeGate->open();
        readGate->open();
        contract::ScreenCaseTest::TearDown();
    }

    // The list or page the user pulls: a scroll view on screen with a refresh control.
    ui::ScrollView* pulled() const {
        return harness->find<ui::ScrollView>(
            [](const ui::ScrollView& view) { return view.refreshControl() && ScreenHarness::isVisible(view); });
    }
    // The texts shown that an answer marked as newer brought.
    std::vector<std::string> newerTexts() const {
        std::vector<std::string> marked;
        for (const std::string& text : textsWithoutToasts())
            if (text.find(newerMarker) != std::string::npos) marked.push_back(text);
        return marked;
    }
    // What the screen shows: its texts (toasts left out), its switches and its symbols.
    std::vector<std::string> look() const {
        std::vector<std::string> shown = textsWithoutToasts();
        for (const ui::View* view : harness->findAll([](const ui::View& v) { return ScreenHarness::isVisible(v); })) {
            if (const auto* toggle = dynamic_cast<const ui::Switch*>(view))
                shown.push_back(toggle->isOn() ? "[开]" : "[关]");
            else if (const std::string symbol = ScreenHarness::symbolName(*view); !symbol.empty())
                shown.push_back("[" + symbol + "]");
        }
        return shown;
    }

    std::shared_ptr<MockGate> writeGate = std::make_shared<MockGate>();
    std::shared_ptr<MockGate> readGate = std::make_shared<MockGate>();
};

TEST_P(PullAcrossWriteTest, L_AReadAskedForWhileAWriteIsOutIsAnswered) {
    const contract::ScreenWrite& write = writeOf(GetParam());
    openScreen();
    ASSERT_TRUE(newerTexts().empty()) << "the screen shows the marker of its own: " << joined(newerTexts());

    // The write's answer held.
    const bool answersHere = answeredHere.contains(GetParam());
    proxy->setRule([this, answersHere](const RecordedRequest& request) {
        if (!Proxy::isApi(request) || Proxy::isRead(request)) return proxy->forward(request);
        return (answersHere ? MockReply::envelope(nullptr) : proxy->forward(request)).heldUntil(writeGate);
    });
    ASSERT_TRUE(write.start(*harness)) << write.what;
    ASSERT_TRUE(harness->waitUntil([&] { return harness->backend().heldReplyCount() > 0; }, 30))
        << write.what << ": nothing was sent";
    const std::size_t writesHeld = harness->backend().heldReplyCount();

    // The user asks for the page again: every answer from now on is newer than the write's start.
    proxy->setRule([this](const RecordedRequest& request) {
        if (!Proxy::isApi(request)) return proxy->forward(request);
        MockReply reply = proxy->forward(request);
        if (Proxy::isRead(request)) reply = newer(std::move(reply));
        return reply.heldUntil(readGate);
    });
    ui::ScrollView* list = pulled();
    const std::string how = list ? "pulled" : "covered and shown again";
    if (list) harness->pullToRefresh(*list);
    else coverAndUncover();
    ASSERT_TRUE(harness->waitUntil([&] { return harness->backend().heldReplyCount() > writesHeld; }, 30))
        << how << " while " << write.what << " was out, it read nothing";

    // The write answers first, then the reads asked for after it began; the clock stands still
    // from there, so that only their answers change what shows.
    writeGate->open();
    settle();
    if (const auto step = whereTheReadShows().find(GetParam()); step != whereTheReadShows().end()) {
        ASSERT_TRUE(step->second(*harness)) << "could not get to where its read shows";
        settle();
    }
    const std::vector<std::string> before = look();
    readGate->open();
    ASSERT_TRUE(harness->waitUntilQuiet(30));
    const std::vector<std::string> after = look();
    SCOPED_TRACE(how + " while " + std::string(write.what) + " was out; once the write answered it showed: " +
                 joined(before) + "\nafter the reads' answers: " + joined(after));
    EXPECT_NE(after, before) << "the answer of the read asked for after the write began never showed";
    if (list) {
        EXPECT_FALSE(list->refreshControl()->isRefreshing()) << "the pull's spinner still turns";
    }
}

// The screens of this case's own writes are left out of the writes table, with the reason.
TEST(PullAcrossWriteTable, ItsOwnWritesAreLeftOutOfTheWritesTable) {
    for (const auto& [name, write] : writesOfThisCase()) {
        EXPECT_TRUE(contract::writesLeftOut().contains(name)) << name;
        EXPECT_FALSE(contract::screenWrites().contains(name)) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryWrite, PullAcrossWriteTest, ::testing::ValuesIn(namesOfBoth()), contract::caseName);

} // namespace pullacrosswrite
