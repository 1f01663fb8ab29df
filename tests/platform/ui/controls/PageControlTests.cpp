/*
 * Checks that a page control keeps its current page within the page count and turns pages on taps.
 * The first test works on a bare control, while the second puts one in the fixture's window and
 * taps it through the dispatcher. Pages set from code are clamped silently; those turned by a tap
 * are also reported as ValueChanged.
 */
#include <gtest/gtest.h>

#include <vector>

#include "support/ControlTestFixture.h"
#include "platform/ui/controls/PageControl.h"

namespace {

using testsupport::ControlTestFixture;
using ui::ControlEvent;

class PageControlTests : public ControlTestFixture {};

TEST_F(PageControlTests, PagesClampAndTheSizeFollowsThem) {
    ui::PageControl pages;
    EXPECT_EQ(pages.numberOfPages(), 0);
    pages.setNumberOfPages(3);
    struct Case {
        int set, expected;
    } cases[] = {{2, 2}, {5, 2}, {-1, 0}, {1, 1}};
    for (const auto& c : cases) {
        pages.setCurrentPage(c.set);
        EXPECT_EQ(pages.currentPage(), c.expected) << c.set;
    }
    // Page 2 is the last of three, so dropping to two pages has to pull it back to 1.
    pages.setCurrentPage(2);
    pages.setNumberOfPages(2);
    EXPECT_EQ(pages.currentPage(), 1);
    EXPECT_LT(ui::PageControl::sizeForNumberOfPages(2).width, ui::PageControl::sizeForNumberOfPages(5).width);
    EXPECT_EQ(pages.intrinsicContentSize(), ui::PageControl::sizeForNumberOfPages(2));
}

TEST_F(PageControlTests, TapsBesideTheCurrentDotTurnOnePage) {
    auto pages = add(std::make_shared<ui::PageControl>(), {95, 300, 200, 26});
    pages->setNumberOfPages(3);
    std::vector<int> reported;
    pages->addAction([&](ui::Control& c) { reported.push_back(static_cast<ui::PageControl&>(c).currentPage()); },
                     ControlEvent::ValueChanged);
    // The control spans x 95 to 295 with its middle at 195, so 100 steps back and 290 steps
    // forward. The first and fourth taps are already at an end and change nothing, which is why
    // five taps give three reports.
    struct Case {
        double x;
        int page;
    } taps[] = {{100, 0}, {290, 1}, {290, 2}, {290, 2}, {100, 1}};
    for (const auto& t : taps) {
        advance(1);
        dispatcher->tap(ui::Point{t.x, 313});
        EXPECT_EQ(pages->currentPage(), t.page) << t.x;
    }
    pages->setCurrentPage(0);
    EXPECT_EQ(reported, (std::vector<int>{1, 2, 1}));

    // A single page can hide the control: nothing drawn, taps go through.
    pages->setNumberOfPages(1);
    EXPECT_TRUE(pages->showsIndicators());
    pages->setHidesForSinglePage(true);
    EXPECT_FALSE(pages->showsIndicators());
    EXPECT_NE(dispatcher->hitTest({195, 313}), pages.get());
}

} // namespace
