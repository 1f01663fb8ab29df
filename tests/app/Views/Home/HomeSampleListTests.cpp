#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Views/Post/PostDetailViewController.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/drawing/Color.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/views/View.h"
#include "support/SampleScreenTest.h"

namespace {

using testsupport::ScreenHarness;

// The Home tab on the sample back end's own posts (27 of them, two pages).
class HomeSampleListTest : public testsupport::SampleScreenTest {};

// Scrolled to the end of its posts, the last post opened and closed again: Home shows the posts
// where the user left them, all of them, not a page scrolled past its end with nothing in it.
TEST_F(HomeSampleListTest, BackFromAPostAtTheEndThePostsAreWhereTheUserLeftThem) {
    showTabs(ui::UserInterfaceStyle::Dark, 0);
    auto* posts = dynamic_cast<ui::TableView*>(harness->findById("home.posts"));
    ASSERT_TRUE(posts);
    ui::ScrollView* page = nullptr;
    for (ui::View* above = posts->superview(); above && !page; above = above->superview())
        page = dynamic_cast<ui::ScrollView*>(above);
    ASSERT_TRUE(page);
    for (int step = 0; step < 5; ++step) {
        harness->layout();
        harness->scrollTo(*page, page->maximumContentOffset());
        settle();
    }
    ASSERT_EQ(posts->numberOfRows(0), 27) << "both pages of the sample's posts";
    // The last post, in sight at the end: what its card shows.
    const std::shared_ptr<ui::TableViewCell> last = posts->cellForRowAt({0, 26});
    ASSERT_TRUE(last);
    std::vector<std::string> lastPost;
    for (ui::View* view : harness->findAll([&last](const ui::View& v) { return v.isDescendant(last.get()); }))
        if (const std::optional<std::string> text = ScreenHarness::text(*view); text && text->size() > 6)
            lastPost.push_back(*text);
    ASSERT_FALSE(lastPost.empty());
    for (const std::string& text : lastPost) ASSERT_TRUE(harness->shows(text)) << text << " at the end of the list";
    const double offset = page->contentOffset().y;
    snapshot("home/end-of-the-posts.png");

    ASSERT_TRUE(harness->tap(last.get()));
    settle();
    ASSERT_TRUE(dynamic_cast<PostDetailViewController*>(stack().topViewController())) << "the post did not open";
    stack().popViewController(true);
    settle();

    EXPECT_EQ(posts->numberOfRows(0), 27) << "the posts read again, both pages";
    for (const std::string& text : lastPost) EXPECT_TRUE(harness->shows(text)) << text << " is no longer in sight";
    EXPECT_NEAR(page->contentOffset().y, offset, 0.5) << "the page moved";
    EXPECT_LE(page->contentOffset().y, page->maximumContentOffset().y + 0.5) << "scrolled past its end";
    snapshot("home/back-from-a-post-at-the-end.png");
}

} // namespace
