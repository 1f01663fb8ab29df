// The screen contract's case (m), held on every screen of the choices table below, which keeps a
// choice the user picked on a screen it opens (an address on the address list): changed there
// later (edited, deleted), the choice shows as that screen holds it now once the user is back, and
// what the screen sends with it is that; a choice deleted there gives way, never going out by its
// old id.
//
// The screen opened and loaded, then each round of its table: the picking screen opened from the
// choice's row, something done there (a choice picked, changed or deleted), back: the screen shows
// what the round wants, and nothing of what the round took away. The rounds leave the sample back
// end as they found it.
//
// Every screen whose class opens a picking screen (one that hands a choice back through a callback
// such as onChoose or on...Selected) is in the table or left out of it with the reason
// (choicesLeftOut), which ChoiceTable checks on the source of each screen's class.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "ContractProxy.h"
#include "Navigation/ScreenNames.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/TabBarController.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/views/Window.h"
#include "support/SampleBackend.h"
#include "support/ScreenHarness.h"

// Named, not anonymous: the contract's files share a unity batch, and so their anonymous namespace.
namespace changedchoice {

using contract::joined;
using testsupport::ScreenHarness;

using Step = std::function<bool(ScreenHarness&)>;

// One round: the picking screen opened, something done there, and back.
struct Round {
    // What is done on the picking screen, in words.
    std::string_view what;
    // Opens the picking screen from the choice's row.
    Step open;
    // Does it there; the round goes back itself unless the picking screen closed.
    Step act;
    // Texts the screen shows once back, and texts it no longer shows.
    std::vector<std::string> shows;
    std::vector<std::string> gone;
};

// A screen's choice and its rounds.
struct Choice {
    std::string_view what;
    std::vector<Round> rounds;
};

// ---- Steps ---------------------------------------------------------------------------------------

// The navigation stack the screens are pushed on (the Home tab's).
ui::NavigationController* stackOf(ScreenHarness& h) {
    auto* tabs = dynamic_cast<ui::TabBarController*>(h.window().rootViewController().get());
    if (!tabs || tabs->viewControllers().empty()) return nullptr;
    return dynamic_cast<ui::NavigationController*>(tabs->viewControllers().front().get());
}

// Waits for the window to show `text`, laid out as a user would see it.
bool waitToShow(ScreenHarness& h, const std::string& text) {
    return h.waitUntilShown([&] { return h.findByText(text) != nullptr; }, 30);
}

// The button titled `title` on the list's row that shows `text`.
ui::Button* buttonOnRowOf(ScreenHarness& h, const std::string& text, const std::string& title) {
    const ui::View* label = h.findByText(text);
    const ui::View* cell = label;
    while (cell && !dynamic_cast<const ui::TableViewCell*>(cell)) cell = cell->superview();
    if (!cell) return nullptr;
    for (ui::View* view : h.findAllByText(title))
        if (view->isDescendant(cell)) return dynamic_cast<ui::Button*>(view);
    return nullptr;
}

// The address list opened from the order confirmation's address row.
bool openAddresses(ScreenHarness& h) {
    auto* table = h.find<ui::TableView>();
    if (!table || !table->tapRow({0, 0})) return false;
    h.advance(1);
    return stackOf(h) && stackOf(h)->topViewController()->title() == "收货地址" && h.waitUntilQuiet(30);
}

// The address form filled with `name` and saved.
bool saveForm(ScreenHarness& h, const std::vector<std::string>& fields) {
    h.advance(1);
    for (std::size_t index = 0; index < fields.size(); ++index)
        if (!h.fillAlertTextField(index, fields[index])) return false;
    return h.chooseAlertAction("保存") && h.waitUntilQuiet(30);
}

constexpr const char* addedName = "契约收件人";
constexpr const char* editedName = "契约收件人改";
constexpr const char* addedDetail = "契约路 1 号";

// ---- The tables ----------------------------------------------------------------------------------

const std::map<std::string_view, Choice>& choices() {
    static const std::map<std::string_view, Choice> table = {
        {"order-confirm",
         {"the address the order goes to, picked on the address list",
          {
              {"an address added and picked",
               openAddresses,
               [](ScreenHarness& h) {
                   if (!h.tap("+ 新增地址") ||
                       !saveForm(h, {addedName, "13900000000", "广东省", "深圳市", "南山区", addedDetail}) ||
                       !waitToShow(h, addedName))
                       return false;
                   // A tap on its row hands it back and closes the list.
                   return h.tap(addedName) && h.waitUntilQuiet(30);
               },
               {addedName},
               {}},
              {"the address picked, edited",
               openAddresses,
               [](ScreenHarness& h) {
                   if (!waitToShow(h, addedName) || !h.tap(buttonOnRowOf(h, addedName, "编辑"))) return false;
                   h.advance(1);
                   return h.fillAlertTextField(0, editedName) && h.chooseAlertAction("保存") && h.waitUntilQuiet(30);
               },
               {editedName},
               {addedName}},
              {"the address picked, deleted",
               openAddresses,
               [](ScreenHarness& h) {
                   return waitToShow(h, editedName) && h.tap(buttonOnRowOf(h, editedName, "删除")) &&
                          h.waitUntilQuiet(30);
               },
               {"林夜"},
               {editedName}},
          }}},
    };
    return table;
}

// The screens that open a picking screen and are left out of the table, with the reason.
const std::map<std::string_view, std::string_view>& choicesLeftOut() {
    static const std::map<std::string_view, std::string_view> leftOut = {
        {"live-plaza", "its category is picked on the category filter, which only reads the categories: nothing "
                       "there changes the one picked"},
    };
    return leftOut;
}

// The screen classes that hand a choice back through a callback (onChoose, on...Selected), read
// from their headers.
std::set<std::string> pickingScreens() {
    static const std::regex callback(R"(std::function<void\([^)]*\)>\s*(onChoose\w*|on\w*Selected)\b)");
    std::set<std::string> classes;
    const std::filesystem::path views = testsupport::SampleBackend::sourceDir() / "app" / "Views";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(views)) {
        const std::string file = entry.path().filename().string();
        if (!file.ends_with("ViewController.h")) continue;
        std::ifstream header(entry.path());
        std::ostringstream text;
        text << header.rdbuf();
        if (std::regex_search(text.str(), callback)) classes.insert(entry.path().stem().string());
    }
    return classes;
}

class ChangedChoiceTest : public contract::ScreenCaseTest {};

TEST_P(ChangedChoiceTest, M_AChoiceChangedWhereItWasPickedShowsAsItIsNow) {
    const Choice& choice = choices().at(GetParam());
    openScreen();
    for (const Round& round : choice.rounds) {
        SCOPED_TRACE(std::string(choice.what) + ": " + std::string(round.what));
        ASSERT_TRUE(round.open(*harness)) << "the picking screen did not open";
        ASSERT_TRUE(round.act(*harness)) << "could not be done";
        ui::NavigationController* navigation = stackOf(*harness);
        ASSERT_TRUE(navigation);
        if (navigation->topViewController() != shownScreen()) navigation->popViewController(true);
        harness->advance(1);
        ASSERT_EQ(navigation->topViewController(), shownScreen()) << "not back on the screen";
        settle();
        const std::vector<std::string> texts = shownTexts();
        SCOPED_TRACE("back, it shows: " + joined(texts));
        for (const std::string& text : round.shows)
            EXPECT_NE(std::ranges::find(texts, text), texts.end()) << "not shown: " << text;
        for (const std::string& text : round.gone)
            EXPECT_EQ(std::ranges::find(texts, text), texts.end()) << "still shown: " << text;
    }
}

// Every screen that opens a picking screen is in the table or left out with the reason, and no
// other screen is.
TEST(ChoiceTable, EveryScreenThatOpensAPickingScreenIsInATable) {
    for (const auto& [name, choice] : choices()) {
        EXPECT_TRUE(ScreenNames::find(name)) << name;
        EXPECT_FALSE(choicesLeftOut().contains(name)) << name << " is both in the table and left out";
        EXPECT_FALSE(choice.rounds.empty()) << name;
    }
    for (const auto& [name, reason] : choicesLeftOut()) EXPECT_FALSE(reason.empty()) << name;
    const std::set<std::string> pickers = pickingScreens();
    EXPECT_TRUE(pickers.contains("AddressListViewController")) << "the address list hands its choice back";
    ScreenHarness harness;
    for (const ScreenNames::NamedScreen& named : ScreenNames::all()) {
        const std::string source = contract::sourceOf(*named.make());
        const bool picks = std::ranges::any_of(pickers, [&](const std::string& picker) {
            return source.find("make_shared<" + picker + ">(") != std::string::npos;
        });
        const bool listed = choices().contains(named.name) || choicesLeftOut().contains(named.name);
        EXPECT_EQ(picks, listed) << named.name
                                 << (picks ? " opens a picking screen: put it in a table"
                                           : " opens no picking screen: take it out of the tables");
    }
}

INSTANTIATE_TEST_SUITE_P(EveryChoice, ChangedChoiceTest, ::testing::ValuesIn(contract::namesOf(choices())),
                         contract::caseName);

} // namespace changedchoice
