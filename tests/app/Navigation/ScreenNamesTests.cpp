#include <gtest/gtest.h>

#include <cxxabi.h>

#include <algorithm>
#include <typeinfo>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Navigation/ScreenNames.h"
#include "Services/CacheService.h"
#include "Services/NetworkService.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/TabBarController.h"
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

// Each name opens its screen signed in to the sample back end, over the main tabs with a back
// button to them, and the screen, once its replies are in, passes the layout check.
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

TEST_P(ScreenByNameTest, OpensSignedInAndPassesTheLayoutCheck) {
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
    auto* home = dynamic_cast<ui::NavigationController*>(tabs->viewControllers().front().get());
    ASSERT_TRUE(home);
    EXPECT_EQ(home->viewControllers().size(), 2u) << "the screen is pushed over the Home tab, to go back to";
    EXPECT_TRUE(harness->snapshot("screens/" + std::string(screen->name) + ".png", 1));
}

INSTANTIATE_TEST_SUITE_P(EveryName, ScreenByNameTest, ::testing::ValuesIn(tableNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             std::ranges::replace(name, '-', '_');
                             return name;
                         });

} // namespace
