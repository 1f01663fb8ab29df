/*
 * Checks the loading overlay through both ways of using it: the static show and hide, which add to
 * and clear a host view, and an instance that may be bound to a host and shown repeatedly. Each
 * test starts from a fresh host placed by the fixture, then reads the view tree to see where
 * overlays ended up. Stopping and hiding are kept apart: stopping ends the animations and leaves
 * the overlay attached, hiding detaches it. Frames are read only after a layout pass, except the
 * one an overlay takes when it is built.
 */
#include <gtest/gtest.h>

#include <memory>

#include "KitFixture.h"
#include "Views/Common/LoadingView.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/Label.h"

namespace {

class LoadingViewTest : public kittest::KitFixture {
protected:
    // The base set-up has to run first, because place works on what that fixture prepares. The
    // host sits 100 points down, so its frame and its bounds differ and a test can tell which one
    // an overlay copied.
    void SetUp() override {
        KitFixture::SetUp();
        host = place(std::make_shared<ui::View>(), {0, 100, 390, 600});
    }

    // Counts overlays at every depth, so zero also rules out nested ones.
    std::size_t overlaysIn(ui::View& view) { return findAll<LoadingView>(view).size(); }

    std::shared_ptr<ui::View> host;
};

TEST_F(LoadingViewTest, StaticShowAlwaysAddsAndStaticHideRemovesEveryDirectOverlay) {
    auto first = LoadingView::show(*host);
    auto second = LoadingView::show(*host);
    EXPECT_NE(first, second);
    EXPECT_EQ(overlaysIn(*host), 2u);
    EXPECT_EQ(host->subviews().back(), second);
    EXPECT_TRUE(second->isLoading());

    // One call clears both overlays; the result tells whether anything was removed, so the second
    // call returns false.
    EXPECT_TRUE(LoadingView::hide(*host));
    EXPECT_EQ(overlaysIn(*host), 0u);
    EXPECT_FALSE(first->isLoading());
    EXPECT_FALSE(LoadingView::hide(*host));
}

TEST_F(LoadingViewTest, StaticHideMatchesByTypeAmongDirectSubviewsOnly) {
    auto content = place(std::make_shared<ui::View>(), {0, 0, 100, 100});
    host->addSubview(content);
    auto nested = LoadingView::show(*content);
    // This overlay comes from the constructor, not from the static show, and is still removed by
    // the static hide.
    auto bound = std::make_shared<LoadingView>(*host, "上传中...");
    bound->show();
    auto plain = std::make_shared<ui::View>();
    host->addSubview(plain);

    EXPECT_TRUE(LoadingView::hide(*host));
    EXPECT_EQ(bound->superview(), nullptr);
    EXPECT_EQ(plain->superview(), host.get());
    EXPECT_EQ(nested->superview(), content.get());
    EXPECT_TRUE(nested->isLoading());
    // The nested overlay is still loading, yet there is nothing left to hide directly under the
    // host.
    EXPECT_FALSE(LoadingView::hide(*host));
}

TEST_F(LoadingViewTest, AnOverlayBoundToAHostShowsThereAgainAndAgain) {
    auto overlay = std::make_shared<LoadingView>(*host);
    EXPECT_EQ(overlay->frame(), host->bounds());
    EXPECT_EQ(overlay->message(), "加载中...");
    EXPECT_EQ(overlay->superview(), nullptr);

    overlay->show();
    // Counted after the first show, so a repeated show that added its constraints again would
    // raise the number.
    const std::size_t constraints = host->constraints().size();
    EXPECT_EQ(overlay->show(), overlay);
    EXPECT_EQ(host->constraints().size(), constraints);
    EXPECT_EQ(overlaysIn(*host), 1u);
    window->layoutIfNeeded();
    EXPECT_EQ(overlay->frame(), host->bounds());

    overlay->stopLoading();
    EXPECT_EQ(overlay->superview(), host.get());
    EXPECT_TRUE(overlay->isHidden());
    overlay->hide();
    EXPECT_EQ(overlay->superview(), nullptr);

    overlay->show();
    EXPECT_EQ(overlay->superview(), host.get());
    EXPECT_TRUE(overlay->isLoading());
}

TEST_F(LoadingViewTest, InstanceShowPicksTheGivenTargetThenTheHostThenTheSuperview) {
    auto other = place(std::make_shared<ui::View>(), {0, 0, 200, 200});
    auto overlay = std::make_shared<LoadingView>(*host);
    overlay->show(other.get());
    EXPECT_EQ(overlay->superview(), other.get());
    window->layoutIfNeeded();
    EXPECT_EQ(overlay->frame(), other->bounds());

    auto own = std::make_shared<LoadingView>();
    // With no target, host or superview, show does nothing and loading does not start.
    own->show();
    EXPECT_EQ(own->superview(), nullptr);
    EXPECT_FALSE(own->isLoading());
    other->addSubview(own);
    own->stopLoading();
    own->show();
    EXPECT_EQ(own->superview(), other.get());
    EXPECT_TRUE(own->isLoading());

    // A host that is gone leaves nothing to show in.
    std::shared_ptr<LoadingView> orphan;
    {
        // The host dies at the end of this block while the overlay lives on, so the overlay must
        // notice the loss and not use the reference it was given.
        auto shortLived = std::make_shared<ui::View>(ui::Rect{0, 0, 50, 50});
        orphan = std::make_shared<LoadingView>(*shortLived);
    }
    orphan->show();
    EXPECT_EQ(orphan->superview(), nullptr);
}

TEST_F(LoadingViewTest, CoversTheHostWithACentredCardAndAPulsingGlow) {
    auto overlay = LoadingView::show(*host);
    window->layoutIfNeeded();
    EXPECT_EQ(overlay->frame(), host->bounds());
    // The point lies outside the card, so the overlay itself takes touches there and keeps them
    // from the content below.
    EXPECT_EQ(overlay->hitTest({10, 10}, nullptr), overlay.get());

    auto spinners = findAll<ui::ActivityIndicatorView>(*overlay);
    ASSERT_EQ(spinners.size(), 1u);
    EXPECT_EQ(spinners[0]->style(), ui::ActivityIndicatorStyle::Large);
    ui::View* card = spinners[0]->superview();
    // Centred in 390 by 600: (390 - 140) / 2 = 125 and (600 - 120) / 2 = 240. The glow below
    // follows the same sum with 100 by 100, giving 145 and 250.
    EXPECT_EQ(card->frame(), (ui::Rect{125, 240, 140, 120}));
    EXPECT_EQ(spinners[0]->frame().minY(), 24);

    const ui::Layer& glow = *overlay->layer().sublayers().front();
    EXPECT_EQ(glow.frame(), (ui::Rect{145, 250, 100, 100}));
    EXPECT_TRUE(glow.animation("glowAnimation"));

    overlay->stopLoading();
    EXPECT_FALSE(glow.animation("glowAnimation"));
    EXPECT_FALSE(spinners[0]->isAnimating());
}

} // namespace
