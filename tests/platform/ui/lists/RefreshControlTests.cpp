/*
 * Drives a refresh control attached to a scroll view through touches, scripted drags and direct
 * calls. A pull past the threshold sends ValueChanged, which the fixture counts, and enlarges the
 * top inset so that the spinner has room until endRefreshing takes it back. The tests therefore
 * watch three things together: the count, the refreshing state and the resting offset. Advancing
 * the time lets the content settle after a release.
 */
#include <gtest/gtest.h>

#include <memory>

#include "support/ControlTestFixture.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/lists/RefreshControl.h"
#include "platform/ui/lists/ScrollView.h"

namespace {

using testsupport::ControlTestFixture;

class RefreshControlTests : public ControlTestFixture {
protected:
    void SetUp() override {
        ControlTestFixture::SetUp();
        // Under the status bar, as screens pin their lists: the top inset is the safe area's 47.
        scroll = add(std::make_shared<ui::ScrollView>(), window->bounds());
        scroll->setContentSize({390, 2000});
        refresh = std::make_shared<ui::RefreshControl>();
        // Counts events rather than noting that one came, so a second event within one pull shows
        // up.
        refresh->addAction([this](ui::Control&) { ++fired; }, ui::ControlEvent::ValueChanged);
        scroll->setRefreshControl(refresh);
        window->layoutIfNeeded();
    }
    // The offset at which the content rests at its top: -47 when idle, and further up by the
    // control's height while a refresh holds the inset open.
    double top() const { return -scroll->adjustedContentInset().top; }

    std::shared_ptr<ui::ScrollView> scroll;
    std::shared_ptr<ui::RefreshControl> refresh;
    int fired = 0;
};

TEST_F(RefreshControlTests, PullingPastTheThresholdRefreshesOnceAndHoldsTheSpinnerInView) {
    ASSERT_DOUBLE_EQ(scroll->contentOffset().y, -47);
    // Down 200 points (rubber-banded to well past the 80 the control needs), back up a little
    // and down again in the same drag: one refresh.
    dispatcher->touchBegan({200, 200});
    for (double y = 210; y <= 400; y += 10) dispatcher->touchMoved({200, y});
    for (double y = 390; y >= 350; y -= 10) dispatcher->touchMoved({200, y});
    for (double y = 360; y <= 420; y += 10) dispatcher->touchMoved({200, y});
    // The finger is still down here: the refresh starts as the pull passes the threshold, not at
    // the release.
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(refresh->isRefreshing());
    EXPECT_TRUE(refresh->indicator().isAnimating());
    dispatcher->touchEnded({200, 420});
    advance(1);
    EXPECT_EQ(scroll->adjustedContentInset().top, 47 + ui::RefreshControl::height);
    EXPECT_DOUBLE_EQ(scroll->contentOffset().y, -47 - ui::RefreshControl::height) << "rests with the spinner shown";
    window->layoutIfNeeded();
    EXPECT_FALSE(refresh->isHidden());
    EXPECT_GE(refresh->frame().size.height, ui::RefreshControl::height);
    // The control's frame is in content coordinates, where the content starts at 0, so the spinner
    // occupies negative offsets and shows only when the inset leaves room.
    EXPECT_DOUBLE_EQ(refresh->frame().maxY(), 0) << "sits just above the content";

    // Another pull while refreshing sends nothing.
    scroll->performDrag({0, 200});
    advance(1);
    EXPECT_EQ(fired, 1);

    refresh->endRefreshing();
    advance(1);
    EXPECT_FALSE(refresh->isRefreshing());
    EXPECT_FALSE(refresh->indicator().isAnimating());
    EXPECT_EQ(scroll->adjustedContentInset().top, 47);
    EXPECT_DOUBLE_EQ(scroll->contentOffset().y, -47);

    // The next pull refreshes again.
    scroll->performDrag({0, 250});
    EXPECT_EQ(fired, 2);
}

TEST_F(RefreshControlTests, ARefreshEndingBeforeTheReleaseSettlesStillReturnsToTheTop) {
    // An answer that comes at once: the spinner goes while the content is still sliding back.
    scroll->performDrag({0, 250});
    ASSERT_TRUE(refresh->isRefreshing());
    // Too short for the slide back to finish, so the inset shrinks while the content is still on
    // its way to the larger one.
    advance(0.05);
    refresh->endRefreshing();
    advance(1);
    EXPECT_EQ(scroll->adjustedContentInset().top, 47);
    EXPECT_DOUBLE_EQ(scroll->contentOffset().y, -47) << "no room left for a spinner that is gone";
}

TEST_F(RefreshControlTests, ShortPullsAndCodeDoNotSendValueChanged) {
    struct Case {
        const char* name;
        double pull;
        bool refreshes;
    } cases[] = {
        {"a short pull springs back", 60, false},
        {"a pull of the whole threshold after rubber-banding", 250, true},
        {"pulling up scrolls the content instead", -300, false},
    };
    for (const auto& c : cases) {
        fired = 0;
        scroll->performDrag({0, c.pull});
        advance(1);
        EXPECT_EQ(fired, c.refreshes ? 1 : 0) << c.name;
        EXPECT_EQ(refresh->isRefreshing(), c.refreshes) << c.name;
        // Also called after pulls that started no refresh, where it has nothing to end. It comes
        // before top() is read, so that the spinner's room is not counted in the offset restored
        // for the next case.
        refresh->endRefreshing();
        scroll->setContentOffset({0, top()});
        advance(1);
    }

    fired = 0;
    refresh->beginRefreshing();
    EXPECT_TRUE(refresh->isRefreshing());
    EXPECT_EQ(fired, 0);
    // No time has been advanced: starting from code moves the content at once, and without sending
    // the event.
    EXPECT_DOUBLE_EQ(scroll->contentOffset().y, -47 - ui::RefreshControl::height);
    refresh->endRefreshing();
    // Ending twice must not take the spinner's room away twice, which would leave the offset off
    // by the control's height.
    refresh->endRefreshing();
    EXPECT_DOUBLE_EQ(scroll->contentOffset().y, -47);

    // A disabled control never triggers.
    refresh->setEnabled(false);
    scroll->performDrag({0, 300});
    advance(1);
    EXPECT_EQ(fired, 0);
}

TEST_F(RefreshControlTests, ShortContentStillPullsAndTheTintColoursTheSpinner) {
    scroll->setContentSize({390, 100});
    // The test never sets this itself. Content of 100 points fits inside the view, so it would
    // otherwise have nothing to scroll.
    EXPECT_TRUE(scroll->alwaysBounceVertical());
    refresh->setTintColor(ui::Color::systemRed());
    EXPECT_EQ(refresh->indicator().color(), ui::Color::systemRed());
    dispatcher->drag({200, 200}, {200, 500}, 10, 0.3);
    EXPECT_EQ(fired, 1);
}

TEST_F(RefreshControlTests, AScriptedPullRefreshesWhateverTheSizeAndPosition) {
    struct Case {
        const char* name;
        double height;
        double scrolledBy;
    } cases[] = {
        {"full screen at the top", 844, 0},
        {"a short list", 200, 0},
        {"scrolled far down", 600, 900},
    };
    for (const auto& c : cases) {
        fired = 0;
        scroll->setFrame({0, 0, 390, c.height});
        window->layoutIfNeeded();
        // Measured from the resting position, so 900 gives an offset of -47 + 900 = 853 and the
        // scripted pull has to deal with that distance too.
        scroll->setContentOffset({0, top() + c.scrolledBy});
        EXPECT_TRUE(scroll->performPullToRefresh()) << c.name;
        EXPECT_EQ(fired, 1) << c.name;
        EXPECT_FALSE(scroll->performPullToRefresh()) << c.name << ": already refreshing";
        advance(1);
        refresh->endRefreshing();
        advance(1);
    }
}

} // namespace
