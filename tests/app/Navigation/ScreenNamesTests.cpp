#include <gtest/gtest.h>

#include <cxxabi.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "Navigation/MainTabBarController.h"
#include "Navigation/ScreenNames.h"
#include "Services/CacheService.h"
#include "Services/NetworkService.h"
#include "Views/Common/EmptyStateView.h"
#include "Views/Common/ErrorView.h"
#include "platform/core/Calendar.h"
#include "platform/core/Date.h"
#include "platform/core/DateFormatter.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/TabBar.h"
#include "platform/ui/controllers/TabBarItem.h"
#include "platform/ui/controllers/TabBarController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Control.h"
#include "platform/ui/lists/CollectionViewCell.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/system/Appearance.h"
#include "platform/ui/views/Window.h"
#include "support/LayoutCheck.h"
#include "support/SampleBackend.h"
#include "support/SampleScreenTest.h"
#include "support/ScreenHarness.h"
#include "support/TempHome.h"

namespace {

using testsupport::SampleBackend;
using testsupport::ScreenHarness;

std::vector<std::string> tableNames() {
    std::vector<std::string> names;
    for (const ScreenNames::NamedScreen& screen : ScreenNames::all()) names.emplace_back(screen.name);
    return names;
}

// The class name of every screen the program has (app/Views/**/...ViewController.h).
std::set<std::string> screenClassesInSource() {
    std::set<std::string> classes;
    const std::filesystem::path views = SampleBackend::sourceDir() / "app" / "Views";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(views)) {
        const std::string file = entry.path().filename().string();
        if (file.ends_with("ViewController.h")) classes.insert(file.substr(0, file.size() - 2));
    }
    return classes;
}

std::string className(const std::type_info& type) {
    std::string name = type.name();
    // Itanium mangling of a class at namespace scope: its name's length, then the name.
    std::size_t digits = 0;
    while (digits < name.size() && std::isdigit(static_cast<unsigned char>(name[digits]))) ++digits;
    return digits ? name.substr(digits) : name;
}

// A class and every class it derives from: a screen shared by several named screens (the plaza and
// the square are one grid of rooms) is opened through them.
void insertWithBases(const std::type_info& type, std::set<std::string>& classes) {
    classes.insert(className(type));
    if (const auto* single = dynamic_cast<const abi::__si_class_type_info*>(&type)) {
        insertWithBases(*single->__base_type, classes);
    } else if (const auto* several = dynamic_cast<const abi::__vmi_class_type_info*>(&type)) {
        for (unsigned int i = 0; i < several->__base_count; ++i)
            insertWithBases(*several->__base_info[i].__base_type, classes);
    }
}

TEST(ScreenNamesTable, NamesEveryScreenOnceAndFindsThem) {
    const std::vector<std::string> names = tableNames();
    std::set<std::string> unique(names.begin(), names.end());
    EXPECT_EQ(unique.size(), names.size()) << "a name is given twice";
    for (const ScreenNames::NamedScreen& screen : ScreenNames::all()) {
        SCOPED_TRACE(std::string(screen.name));
        EXPECT_FALSE(screen.title.empty());
        EXPECT_TRUE(std::ranges::all_of(
            screen.name, [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; }));
        EXPECT_EQ(ScreenNames::find(screen.name), &screen);
    }
    EXPECT_EQ(ScreenNames::find("no-such-screen"), nullptr);
    EXPECT_EQ(ScreenNames::find(""), nullptr);
}

// Every screen of the program, reached from a tab or not, is opened by some name of the table
// (a screen that several screens share, through each of them).
TEST(ScreenNamesTable, CoversEveryScreenOfTheProgram) {
    testsupport::TempHome home;
    ScreenHarness harness;
    std::set<std::string> made;
    for (const ScreenNames::NamedScreen& screen : ScreenNames::all()) {
        const std::shared_ptr<ui::ViewController> controller = screen.make();
        insertWithBases(typeid(*controller), made);
    }
    for (const std::string& screen : screenClassesInSource())
        EXPECT_TRUE(made.contains(screen)) << screen << " has no name in ScreenNames";
    harness.drain();
}

// The names of the tabs' own screens are the main tabs': one name for each tab, titled as its item
// in the tab bar (TabByNameTest opens each and finds the tab's own screen).
TEST(ScreenNamesTable, NamesEachTabsOwnScreenOnce) {
    std::vector<std::string> named(MainTabBarController::tabCount);
    for (const ScreenNames::NamedScreen& screen : ScreenNames::all()) {
        if (!screen.tab) continue;
        SCOPED_TRACE(std::string(screen.name));
        ASSERT_LT(*screen.tab, MainTabBarController::tabCount);
        EXPECT_TRUE(named[*screen.tab].empty()) << "the tab is named " << named[*screen.tab] << " already";
        named[*screen.tab] = screen.name;
        EXPECT_EQ(MainTabBarController::makeTabBarItem(*screen.tab)->title(), screen.title);
    }
    for (std::size_t tab = 0; tab < named.size(); ++tab) EXPECT_FALSE(named[tab].empty()) << "tab " << tab;
}

// `scripts/run --list` reads the table from its source, before any build, and `scripts/run NAME`
// checks the name against it: what it lists is this table, in its order, as the program's own
// --list-screens prints it.
TEST(ScreenNamesTable, TheRunScriptListsThisTableFromItsSource) {
    const std::filesystem::path script = SampleBackend::sourceDir() / "scripts" / "run";
    const std::string command = "bash '" + script.string() + "' --list 2>&1";
    FILE* listing = popen(command.c_str(), "r");
    ASSERT_TRUE(listing) << command;
    std::string listed;
    char chunk[4096];
    while (const std::size_t got = std::fread(chunk, 1, sizeof chunk, listing)) listed.append(chunk, got);
    const int status = pclose(listing);
    EXPECT_EQ(status, 0) << listed;
    std::string expected;
    for (const ScreenNames::NamedScreen& screen : ScreenNames::all()) {
        char line[256];
        std::snprintf(line, sizeof line, "%-24.*s %.*s\n", static_cast<int>(screen.name.size()), screen.name.data(),
                      static_cast<int>(screen.title.size()), screen.title.data());
        expected += line;
    }
    EXPECT_EQ(listed, expected);
}

// Screens that show their empty placeholder on the sample data, each for its reason. They are
// still checked for a failure.
const std::map<std::string_view, std::string_view> emptyByDesign = {
    {"events", "the event centre sends no request: its list starts empty and nothing fills it"},
    {"team-matchmaking", "nothing is searched before the user sets the conditions and taps 开始匹配"},
    {"ai-video-edit", "no video is there before the user picks one"},
    {"qr-scanner", "the test machine has no camera, and the scanner says so"},
};

// What a screen opened with a record of the sample data shows of it: the record's own texts and
// figures, where a screen opened without its record shows a placeholder, a blank or a nought.
const std::map<std::string_view, std::vector<std::string_view>> sampleShown = {
    {"match-detail", {"狼队", "2 : 1", "虎队", "已结束"}},
    {"match-spectate", {"1 : 1", "进行中"}},
    {"match-rank", {"1. 星辰电竞", "胜5/负1 · 15分"}},
    {"match-watch", {"👁 12860", "夜行者战队 1 : 1 星辰战队\n第三局进行中"}},
    {"watch-match", {"夜行者战队", "星辰战队", "1 : 1"}},
    {"live-replay", {"昨夜巅峰赛回放"}},
    {"live-room-enhanced", {"12800 观看", "4266"}},
    {"tournament-rankings", {"风之旅团"}},
    {"tournament-rank", {"场次: 6 胜: 5 负: 1 积分: 15"}},
    {"tournament-schedule", {"狼队", "虎队"}},
    {"team-join", {"雷霆战队"}},
    {"recharge-success", {"充值成功 ¥30.00", "当前余额: ¥1288.50"}},
    {"vip-benefits", {"专属礼包", "每月免费领取豪华礼包"}},
    {"wallpaper", {"❤️ 238 人喜欢"}},
    {"event", {"组队完成3局对战即可领取积分"}},
};

// The sample event's dates as the sample has them: from two days before today to the end of today.
std::string sampleEventDates() {
    const core::Calendar calendar = core::Calendar::current();
    const core::Date today = calendar.startOfDay(core::Date::now());
    const core::DateFormatter shown("yyyy年MM月dd日 HH:mm");
    const std::optional<core::Date> start = calendar.date(core::Calendar::Component::day, -2, today);
    const std::optional<core::Date> tomorrow = calendar.date(core::Calendar::Component::day, 1, today);
    if (!start || !tomorrow) return "(no date)";
    return shown.format(*start) + " - " + shown.format(tomorrow->addingTimeInterval(-60));
}

// A text by which a screen says it has nothing to show, or that its load failed.
bool saysEmpty(std::string_view text) { return text.find("暂无") != std::string_view::npos; }
bool saysFailed(std::string_view text) {
    return text.find("不存在") != std::string_view::npos || text.find("加载失败") != std::string_view::npos;
}

std::string joined(const std::vector<std::string>& texts) {
    std::string all;
    for (const std::string& text : texts) all += (all.empty() ? "" : " | ") + text;
    return all;
}

// Each name opens its screen signed in to the sample back end, over the main tabs with a back
// button to them, and the screen, once its replies are in, shows the sample's content (no error
// view or failure, no empty placeholder unless by design, the record it opened with) and passes
// the layout check.
class ScreenByNameTest : public ::testing::TestWithParam<std::string> {
protected:
    static void SetUpTestSuite() { backend = new SampleBackend(); }
    static void TearDownTestSuite() {
        delete backend;
        backend = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(backend->running()) << backend->failure();
        ScreenHarness::setBaseURLInjector(
            [](const std::optional<std::string>& baseURL) { NetworkService::setBaseURLOverride(baseURL); });
        NetworkService::setBaseURLOverride(backend->baseURL());
        harness = std::make_unique<ScreenHarness>();
    }
    void TearDown() override {
        harness.reset();
        NetworkService::setBaseURLOverride(std::nullopt);
        CacheService::shared().clearUser();
    }

    static SampleBackend* backend;
    testsupport::TempHome home;
    std::unique_ptr<ScreenHarness> harness;
};

SampleBackend* ScreenByNameTest::backend = nullptr;

TEST_P(ScreenByNameTest, OpensSignedInOnItsSampleAndPassesTheLayoutCheck) {
    const ScreenNames::NamedScreen* screen = ScreenNames::find(GetParam());
    ASSERT_TRUE(screen);
    ASSERT_TRUE(testsupport::signInAsSampleAccount(*harness));
    ScreenNames::open(harness->window(), *screen);
    harness->advance(0.5);
    harness->waitForRepliesOnTheirWay(0, 20);
    harness->advance(1);
    harness->waitForRepliesOnTheirWay(0, 20);

    auto* tabs = dynamic_cast<ui::TabBarController*>(harness->window().rootViewController().get());
    ASSERT_TRUE(tabs) << "the main tabs are the root";
    if (screen->tab) {
        EXPECT_EQ(tabs->selectedIndex(), *screen->tab) << "a tab's own screen is that tab (TabByNameTest)";
    } else {
        auto* home = dynamic_cast<ui::NavigationController*>(tabs->viewControllers().front().get());
        ASSERT_TRUE(home);
        EXPECT_EQ(home->viewControllers().size(), 2u) << "the screen is pushed over the Home tab, to go back to";
    }

    const std::vector<std::string> texts = harness->visibleTexts();
    SCOPED_TRACE("it shows: " + joined(texts));
    EXPECT_TRUE(harness->findAll<ErrorView>().empty()) << "its error view";
    EXPECT_TRUE(harness->findAllById("toast.error").empty() && harness->findAllById("toast.warning").empty())
        << "a failure told in a toast: " << joined(harness->toastTexts());
    for (const std::string& text : texts) EXPECT_FALSE(saysFailed(text)) << text;
    if (!emptyByDesign.contains(screen->name)) {
        EXPECT_TRUE(harness->findAll<EmptyStateView>().empty()) << "its empty placeholder";
        for (const std::string& text : texts) EXPECT_FALSE(saysEmpty(text)) << text;
    }
    const auto shown = sampleShown.find(screen->name);
    if (shown != sampleShown.end()) {
        for (std::string_view text : shown->second)
            EXPECT_TRUE(harness->shows(text)) << "the sample's \"" << text << "\"";
    }
    if (screen->name == "event") {
        EXPECT_TRUE(harness->shows(sampleEventDates())) << sampleEventDates();
    }
    EXPECT_TRUE(harness->snapshot("screens/" + std::string(screen->name) + ".png", 1));
    // The screens opened on a record are pictured in the light appearance too.
    if (shown != sampleShown.end()) {
        harness->window().setOverrideUserInterfaceStyle(ui::UserInterfaceStyle::Light);
        harness->layout();
        EXPECT_TRUE(harness->snapshot("screens/" + std::string(screen->name) + "-light.png", 1));
    }
}

// Whether `view` shows as part of a list's row (which scrolls out from under a bar as any row does)
// or not at all.
bool inARowOrHidden(const ui::View& view) {
    for (const ui::View* v = &view; v; v = v->superview()) {
        if (v->isHidden() || v->alpha() <= 0.01) return true;
        if (dynamic_cast<const ui::TableViewCell*>(v) || dynamic_cast<const ui::CollectionViewCell*>(v)) return true;
    }
    return false;
}

// The scroll view `view` scrolls in, if any.
const ui::ScrollView* scrolledIn(const ui::View& view) {
    for (const ui::View* v = view.superview(); v; v = v->superview())
        if (const auto* scroll = dynamic_cast<const ui::ScrollView*>(v)) return scroll;
    return nullptr;
}

// Pushed over the Home tab as its callers push it (hiding the tab bar only where the screen asks
// for that itself), no control that ends its page stands half under the tab bar as the screen
// opens: a form's last button cut in two at the bar's edge, with nothing below it to say that the
// page goes on. A control with more of the page after it is as any content that scrolls on under
// the bar; a list's rows are left to the list.
TEST_P(ScreenByNameTest, OverTheTabsNoControlIsCutByTheTabBar) {
    const ScreenNames::NamedScreen* screen = ScreenNames::find(GetParam());
    ASSERT_TRUE(screen);
    ASSERT_TRUE(testsupport::signInAsSampleAccount(*harness));
    auto tabs = std::make_shared<MainTabBarController>();
    harness->window().setRootViewController(tabs);
    harness->window().makeKeyAndVisible();
    auto* home = dynamic_cast<ui::NavigationController*>(tabs->viewControllers().front().get());
    ASSERT_TRUE(home);
    home->pushViewController(screen->make(), false);
    harness->advance(0.5);
    harness->waitForRepliesOnTheirWay(0, 20);
    harness->advance(1);
    harness->waitForRepliesOnTheirWay(0, 20);
    if (tabs->isTabBarHidden()) return;
    const ui::View& bar = tabs->tabBar();
    const ui::Rect barFrame = bar.convertRectTo(bar.bounds(), nullptr);
    for (ui::Control* control : harness->findAll<ui::Control>()) {
        if (inARowOrHidden(*control) || control->isDescendant(&bar)) continue;
        const ui::Rect frame = control->convertRectTo(control->bounds(), nullptr);
        if (!frame.intersects(barFrame) || frame.minY() >= barFrame.minY()) continue;
        if (const ui::ScrollView* scroll = scrolledIn(*control)) {
            const double after =
                scroll->contentSize().height - control->convertRectTo(control->bounds(), scroll).maxY();
            if (after > barFrame.height()) continue;
        }
        const auto* button = dynamic_cast<const ui::Button*>(control);
        const std::string what =
            button ? button->title(ui::ControlState::Normal).value_or("") : control->accessibilityLabel();
        ADD_FAILURE() << "the control \"" << what << "\" from y " << frame.minY() << " to " << frame.maxY()
                      << ", the tab bar from " << barFrame.minY();
    }
}

// A tab's own screen opened by its name is that tab of the main tabs, selected, under the tab bar:
// the bar shows where the program shows it, and a tap on any other tab's item opens that tab (a
// tap there never reaches the screen beneath), and one on the named tab's item comes back to it.
class TabByNameTest : public ScreenByNameTest {};

TEST_P(TabByNameTest, OpensAsItsTabSelectedUnderTheTabBarWhoseOtherTabsAnswerATap) {
    const ScreenNames::NamedScreen* screen = ScreenNames::find(GetParam());
    ASSERT_TRUE(screen && screen->tab);
    const std::size_t named = *screen->tab;
    ASSERT_TRUE(testsupport::signInAsSampleAccount(*harness));
    ScreenNames::open(harness->window(), *screen);
    harness->advance(0.5);
    harness->waitForRepliesOnTheirWay(0, 20);

    auto* tabs = dynamic_cast<MainTabBarController*>(harness->window().rootViewController().get());
    ASSERT_TRUE(tabs) << "the main tabs are the root";
    EXPECT_EQ(tabs->selectedIndex(), named);
    auto* stack = dynamic_cast<ui::NavigationController*>(tabs->viewControllers()[named].get());
    ASSERT_TRUE(stack);
    EXPECT_EQ(stack->viewControllers().size(), 1u) << "the tab's own screen, with nothing pushed over it";
    EXPECT_EQ(harness->navigationController(), stack) << "the named tab is the one shown";
    const std::shared_ptr<ui::ViewController> made = screen->make();
    ASSERT_TRUE(stack->topViewController());
    EXPECT_EQ(className(typeid(*made)), className(typeid(*stack->topViewController()))) << "the named screen";

    const ui::TabBar& bar = tabs->tabBar();
    EXPECT_FALSE(tabs->isTabBarHidden());
    EXPECT_TRUE(bar.window() && !bar.isHidden() && bar.alpha() > 0.01) << "the tab bar shows";
    const ui::Rect barFrame = ScreenHarness::frameInWindow(bar);
    EXPECT_NEAR(barFrame.maxY(), harness->window().bounds().maxY(), 0.5) << "at the bottom of the window";
    const double itemWidth = barFrame.width() / static_cast<double>(MainTabBarController::tabCount);
    const auto itemCentre = [&](std::size_t tab) {
        return core::Point{barFrame.minX() + itemWidth * (static_cast<double>(tab) + 0.5),
                           barFrame.minY() + ui::TabBar::contentHeight / 2};
    };
    for (std::size_t tab = 0; tab < MainTabBarController::tabCount; ++tab) {
        if (tab == named) continue;
        SCOPED_TRACE(tabs->viewControllers()[tab]->tabBarItem().title());
        ASSERT_TRUE(harness->tapAt(itemCentre(tab)));
        harness->advance(0.5);
        EXPECT_EQ(tabs->selectedIndex(), tab) << "its item answers the tap";
        EXPECT_EQ(harness->navigationController(), tabs->viewControllers()[tab].get());
        EXPECT_EQ(stack->viewControllers().size(), 1u) << "the tap opened nothing on the named tab";
        ASSERT_TRUE(harness->tapAt(itemCentre(named)));
        harness->advance(0.5);
        EXPECT_EQ(tabs->selectedIndex(), named) << "and the named tab's item brings it back";
    }
    harness->waitForRepliesOnTheirWay(0, 20);
    EXPECT_TRUE(harness->snapshot("screens/" + std::string(screen->name) + "-tab.png", 1));
}

std::vector<std::string> tabNames() {
    std::vector<std::string> names;
    for (const ScreenNames::NamedScreen& screen : ScreenNames::all())
        if (screen.tab) names.emplace_back(screen.name);
    return names;
}

INSTANTIATE_TEST_SUITE_P(EveryTab, TabByNameTest, ::testing::ValuesIn(tabNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

INSTANTIATE_TEST_SUITE_P(EveryName, ScreenByNameTest, ::testing::ValuesIn(tableNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             std::ranges::replace(name, '-', '_');
                             return name;
                         });

} // namespace
